/*
 * Wraps the engine's exported functions for the rest of the host. CreateCanvas has to run before
 * the layer, tool, mask and texture calls, because it records the canvas size in g_width and
 * g_height, which SetTexture reads; DeleteCanvas resets that size to zero. Most wrappers pass
 * their arguments straight through. A few fill in fixed engine arguments (zeros, 100, "Normal") or
 * widen 8-bit colours to 16-bit channels. Output buffers that the engine writes through a bare
 * pointer (mask, flattened image) are sized by the host before the call.
 */
#include "engine_calls.h"

#include <omp.h>

#include "tessary.h"

namespace tessary_host::engine {

namespace {

// The canvas size from the last CreateCanvas, or 0 x 0 after DeleteCanvas. SetTexture sizes its
// hidden layer and its strips from these values.
int g_width = 0, g_height = 0;

}  // namespace

// The engine's loops are parallel regions entered from this thread, so this
// thread's team size decides how many workers they use.
void SetThreads(int threads) {
    // Zero or a negative count leaves the OpenMP default team size untouched.
    if (threads > 0) omp_set_num_threads(threads);
}

// ---- canvas ----------------------------------------------------------------

bool CreateCanvas(int width, int height, int maxBrush, int32_t seed) {
    TSY_SetRandomSeed(seed);
    TSY_CreateImage(nullptr, width, height, maxBrush, 0);
    // The size is recorded before the layers are made, so it stays set even when layer creation
    // fails below.
    g_width = width;
    g_height = height;
    // Slot 1 is the background and slot 2 the paint layer. On failure the image itself still
    // exists, so callers must call DeleteCanvas, as CanvasFromPicture does.
    if (!TSY_CreateLayer(1, width, height) || !TSY_CreateLayer(2, width, height)) return false;
    TSY_SetLayerOptions(1, 1, 0, 100, "Normal");
    TSY_SetLayerOptions(2, 1, 0, 100, "Normal");
    TSY_SetLayer(2);
    // Success is judged by slot 2 actually being the current layer after SetLayer.
    return TSY_GetLayerNum() == 2;
}

void DeleteCanvas() {
    TSY_DeleteImage();
    g_width = g_height = 0;
}

// A null text from the engine becomes an empty string.
std::string LastError() {
    const char *t = TSY_GetLastError();
    return t ? t : "";
}

void SetRandomSeed(int32_t seed) { TSY_SetRandomSeed(seed); }

void SetLayerPixels(int layer, const uint16_t *rgba64) {
    // rgba64 must hold width x height x 4 values for the current canvas, because only the pointer
    // is passed.
    TSY_SetLayerData(rgba64, layer);
    // The work copy for undo follows the current layer.
    if (layer == TSY_GetLayerNum()) TSY_SaveUndoBackBuffer(layer);
}

// ---- tool -------------------------------------------------------------------

void SetTool(int size, const ToolArgs &a) {
    TSY_SetSize(size);
    // The two literal zeros fill engine parameters that ToolArgs does not carry. The strings are
    // passed as pointers into the caller's ToolArgs.
    TSY_SetTool(a.shapeScale, a.gritCell, a.gritCellThreshold, a.gritPixelThreshold, a.softness, a.colorVary,
                a.gritRepeat, a.blendStrength, a.primaryStrength, a.remix, 0, a.shapeInvert, 0, a.grain.c_str(),
                a.shape.c_str(), a.shapeParam);
}

void SetScaleSize(int size) { TSY_SetScaleSize(size); }

void ReshapeBrush(int size, const std::string &shape, int shapeParam) {
    // The size is set first so that the shape that follows is rebuilt at that size.
    TSY_SetSize(size);
    TSY_SetBrushShape(shape.c_str(), shapeParam);
}

void SetDensity(int density) { TSY_SetDensity(density); }

void SetAlpha(int percent) { TSY_SetAlpha(percent); }

void SetColor(int r8, int g8, int b8) { TSY_SetColor(r8, g8, b8); }

void SetColorBanks(const int c[12]) {
    // c must hold at least 12 values, which are passed in order.
    TSY_SetColorBanks(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
}

void SetMixMode(int code, int amount) { TSY_SetMixMode(code, amount); }

void SetPixelVariation(int colour, int lightness) {
    TSY_SetPixColorVary(colour);
    TSY_SetPixLumVary(lightness);
}

void SetEraseModeOn() { TSY_SetEraseModeOn(); }

void DecDrawingLength() { TSY_DecDrawingLength(); }

// ---- dabs and curves ---------------------------------------------------------

void DrawDab(int x, int y, int r8, int g8, int b8) {
    // The dab takes 16-bit channels and keeps their high bytes.
    TSY_DrawDabGrit(x, y, r8 << 8, g8 << 8, b8 << 8);
}

bool CalcSpline3(int x0, int y0, int x1, int y1, int x2, int y2, std::vector<double> &xs, std::vector<double> &ys) {
    // Both vectors are cleared first, so when the engine yields no points they stay empty and the
    // result is false.
    xs.clear();
    ys.clear();
    TSY_CalcSpline3(x0, y0, x1, y1, x2, y2, 0);
    const int n = TSY_GetSplinePointCount();
    for (int i = 0; i < n; ++i) {
        // The cast matches the unsigned index taken by the engine's point getters.
        xs.push_back(TSY_GetSplinePointX(static_cast<unsigned>(i)));
        ys.push_back(TSY_GetSplinePointY(static_cast<unsigned>(i)));
    }
    return n > 0;
}

// ---- paint layer ---------------------------------------------------------------

void CreatePaintLayer(int opacityPercent, const std::string &mode) {
    // The second opacity-like argument is fixed at 100; only the first comes from the caller.
    TSY_CreatePaintLayer(opacityPercent, 100, mode.c_str());
}

void DeletePaintLayer() {
    TSY_DeletePaintLayer();
}

void MergePaintLayer(int layer) {
    TSY_MergePaintLayer(layer);
}

// ---- blend buffer ------------------------------------------------------------------

void CopyBlendBuffer(int x, int y, int amount) { TSY_CopyBlendBufferSurface(x, y, amount, 0); }

void MixBlendBuffer(int x, int y, int amount) { TSY_MixBlendBufferSurface(x, y, amount); }

// ---- undo --------------------------------------------------------------------------

void SaveUndo(bool image, bool mask) { TSY_SaveUndoBuffer(image ? 1 : 0, mask ? 1 : 0); }

// ---- selection mask ----------------------------------------------------------------

void EnableMask(bool on) { TSY_EnableMask(on ? 1 : 0); }

void ClearMaskEditable() {
    TSY_ClearMask(0, 0, 0);  // black: every pixel editable
}

void InvertMask() { TSY_InvertMask(); }

bool GetMask(std::vector<uint16_t> &values, int width, int height) {
    // The buffer is filled with 65535 before the engine writes the mask over it. width and height
    // must match the canvas, since the engine gets only the pointer. The result is always true.
    values.assign(static_cast<size_t>(width) * height, 65535);
    TSY_GetMaskData16(values.data());
    return true;
}

// values must hold one entry per canvas pixel; only the data pointer reaches the engine.
void SetMask(const std::vector<uint16_t> &values) { TSY_SetMaskData16(values.data()); }

void ClearLayerMasked(int r8, int g8, int b8, int a8) { TSY_ClearMaskedAlpha(r8, g8, b8, a8); }

void CreateImageFromMask() { TSY_CreateImageFromMask(); }

void CreateAlphaFromMask() { TSY_CreateAlphaFromMask(0); }

void CreateMaskFromImage() { TSY_CreateMaskFromImage(); }

void CreateMaskFromImageLuma() { TSY_CreateMaskFromImageLuma(); }

void CreateMaskFromAlpha() { TSY_CreateMaskFromAlpha(); }

// ---- paper texture -------------------------------------------------------------

void SetTexture(const std::function<void(int y, uint8_t *rgba32)> &row) {
    // Slot 3 holds the hidden layer. Strips of 64 rows keep the host buffer at width x 64 x 4
    // bytes, for example 768000 bytes for a width of 3000.
    constexpr int kPaperSlot = 3, kStrip = 64;
    // If the hidden layer cannot be made, the current texture is left as it is and no failure is
    // reported.
    if (!TSY_CreateLayer(kPaperSlot, g_width, g_height)) return;
    TSY_SetLayerOptions(kPaperSlot, 0, 0, 100, "Normal");
    std::vector<uint8_t> strip(static_cast<size_t>(g_width) * 4 * kStrip);
    for (int y0 = 0; y0 < g_height; y0 += kStrip) {
        // The last strip may be shorter. A height of 150 gives strips at rows 0, 64 and 128, and
        // the last one has 22 rows.
        const int rows = std::min(kStrip, g_height - y0);
        for (int k = 0; k < rows; ++k) row(y0 + k, strip.data() + static_cast<size_t>(k) * g_width * 4);
        // Unweighted load: each byte v becomes v x 256.
        TSY_LoadRGBA32Layer(strip.data(), g_width * 4, kPaperSlot, 0, y0, g_width, rows, 0);
    }
    // The texture is built only after every row is loaded; the slot is then freed.
    TSY_CreateTexture(kPaperSlot);
    TSY_DeleteLayer(kPaperSlot);
}

void ClearTexture() { TSY_DeleteTexture(); }

// ---- flattened image -------------------------------------------------------------

bool Flatten(std::vector<uint16_t> &rgba64, int width, int height) {
    // The buffer is sized to width x height x 4 zeros before the merge writes into it. The result
    // is always true.
    rgba64.assign(static_cast<size_t>(width) * height * 4, 0);
    TSY_Merge(rgba64.data());
    return true;
}

}  // namespace tessary_host::engine
