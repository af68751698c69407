// Every call this host makes into the engine goes through this file, so the
// rest of the program never names an engine function. Each wrapper is a
// direct call of the exported function of the same name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessary_host::engine {

// Worker threads for the engine's parallel loops; 0 leaves the default.
void SetThreads(int threads);

// Canvas: creates a W x H canvas with brush limit maxBrush, the background
// (slot 1) and one paint layer (slot 2), and makes slot 2 current.
bool CreateCanvas(int width, int height, int maxBrush, int32_t seed);
void DeleteCanvas();
std::string LastError();
void SetRandomSeed(int32_t seed);
// Writes W x H RGBA64 pixels into a layer.
void SetLayerPixels(int layer, const uint16_t *rgba64);

// Tool.
struct ToolArgs {
    float shapeScale = 1.0f;
    int gritCell = 0, gritCellThreshold = 0, gritPixelThreshold = 0;
    int softness = 0, colorVary = 0, gritRepeat = 1;
    int blendStrength = 0, primaryStrength = 0, remix = 0, shapeInvert = 0;
    std::string grain, shape;
    int shapeParam = 0;
};
void SetTool(int size, const ToolArgs &args);
void SetScaleSize(int size);
// Rebuilds the brush shape at another size (the tool stays as it is): the
// round shape is drawn again at the new size, a shape picture is resampled
// from its cached original.
void ReshapeBrush(int size, const std::string &shape, int shapeParam);
void SetDensity(int density);
void SetAlpha(int percent);
// The brush colour (8-bit channels) that the pick-up copy and mix read. The
// engine keeps it across canvases; each dab also sets it.
void SetColor(int r8, int g8, int b8);
void SetColorBanks(const int rgb[12]);
void SetMixMode(int code, int amount);
void SetPixelVariation(int colour, int lightness);
void SetEraseModeOn();
void DecDrawingLength();

// Dabs and curves.
void DrawDab(int x, int y, int r8, int g8, int b8);
// 100 points of a smooth curve through three points; false when not available.
bool CalcSpline3(int x0, int y0, int x1, int y1, int x2, int y2, std::vector<double> &xs, std::vector<double> &ys);

// Paint layer.
void CreatePaintLayer(int opacityPercent, const std::string &mode);
void DeletePaintLayer();
void MergePaintLayer(int layer);

// Blend buffer pick-up from the current layer.
void CopyBlendBuffer(int x, int y, int amount);
void MixBlendBuffer(int x, int y, int amount);

// Undo.
void SaveUndo(bool image, bool mask);

// Selection mask.
void EnableMask(bool on);
void ClearMaskEditable();
void InvertMask();
bool GetMask(std::vector<uint16_t> &values, int width, int height);
void SetMask(const std::vector<uint16_t> &values);
void ClearLayerMasked(int r8, int g8, int b8, int a8);
void CreateImageFromMask();
void CreateAlphaFromMask();
void CreateMaskFromImage();
void CreateMaskFromImageLuma();
void CreateMaskFromAlpha();

// Paper texture: the grey levels of a W x H picture become the engine's
// texture map, which scales the coverage of every dab (dark = little paint)
// until ClearTexture. `row(y, rgba32)` gives row y as 8-bit RGBA; the rows
// pass in strips through a hidden layer slot that is removed again, so no
// canvas-sized copy is kept on the host's side.
void SetTexture(const std::function<void(int y, uint8_t *rgba32)> &row);
void ClearTexture();

// Flattened image of the visible layers, W x H RGBA64.
bool Flatten(std::vector<uint16_t> &rgba64, int width, int height);

}  // namespace tessary_host::engine
