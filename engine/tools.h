// The fill, shape and selection tools: bucket fill, rectangle, ellipse and
// gradient merged into the current layer, shape and magic-wand selections
// combined into the mask, and flood-map colouring.
//
// Each painting operation works on the Tool working buffers, hands the pixel
// work to the imaging library and marks the whole canvas dirty for undo.
#pragma once
#include <cstdint>

// Colour matching tolerance of the imaging library for the host's tolerance
// value T: trunc(T x 0.00002 x 195075), so T = 50000 covers every distance.
int32_t LibraryTolerance(int32_t tolerance);

// A colour (packed red + 256 green + 65536 blue) that no pixel of the
// w x h RGBA32 image (packed rows) has: blue from 0, within it green from 0,
// the first red absent among the pixels of that green and blue. 0xFFFFFFFF
// when every colour is present (impossible below 2^24 pixels).
uint32_t PlaceholderColour(const uint8_t *rgba32, int32_t w, int32_t h);

void ToolFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance, const char *mode);
void ToolRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t opacityPercent);
void ToolEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t opacityPercent);
// The stop colours are (r[k], g[k], b[k]) for k = 0 .. 3.
void ToolGradient(const int32_t r[4], const int32_t g[4], const int32_t b[4], int32_t count, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, const char *mode);
void ToolMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                       const char *combine);
void ToolMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                     const char *combine);
void ToolMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t level, const char *mode);
// Every pixel of the canvas-sized RGBA32 image whose flood-map byte is 1
// becomes (r, g, b, a); marks the whole canvas dirty.
void ColorRGBA32FromFloodMask(void *rgba32, const uint8_t *floodMap, int32_t r, int32_t g, int32_t b, int32_t a);

// Test seam: the stops the gradient hands to the library for count (0 .. 4):
// colour, position and alpha of each, and their number. Returns false for
// other counts.
struct GradientStopsPlan {
    uint32_t colour[4];
    int32_t position[4];
    int32_t alpha[4];
    int32_t count;
};
bool PlanGradientStops(const int32_t r[4], const int32_t g[4], const int32_t b[4], int32_t count,
                       GradientStopsPlan &plan);

// Test seam: the builder call the wand makes, recorded when set (nullptr to
// stop recording): the builder name and the tolerance it was handed.
struct WandCallRecord {
    const char *builder;
    int32_t tolerance;
    double hslTolerance;
};
void SetWandCallRecorder(WandCallRecord *record);
