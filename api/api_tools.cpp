// Exports: the fill, shape and selection tools.
#include "api/api.h"
#include "engine/font_dialogs.h"
#include "engine/tools.h"

// The IPL-named exports forward to Tool-named routines. Here the fill colour, seed point,
// tolerance and mode string pass through unchanged.
TSY_API void TSY_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
                              const char *mode) {
    TSY_GUARD("IPLFloodFill Excpt", ToolFloodFill(r, g, b, x, y, tolerance, mode));
}
// Rectangle and ellipse take two corner points and an opacity. Corner order and opacity range are
// left to the Tool routines.
TSY_API void TSY_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              int32_t opacityPercent) {
    TSY_GUARD("IPLRectangle Excpt", ToolRectangle(r, g, b, x0, y0, x1, y1, opacityPercent));
}
TSY_API void TSY_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            int32_t opacityPercent) {
    TSY_GUARD("IPLEllipse Excpt", ToolEllipse(r, g, b, x0, y0, x1, y1, opacityPercent));
}
TSY_API void TSY_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                             int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4, int32_t count, int32_t x0,
                             int32_t y0, int32_t x1, int32_t y1, const char *mode) {
    // The twelve colour arguments are packed into three four-entry channel arrays, so index 0
    // holds colour 1 and index 3 holds colour 4. count goes alongside and is not checked against 4
    // here.
    const int32_t r[4] = {r1, r2, r3, r4}, g[4] = {g1, g2, g3, g4}, b[4] = {b1, b2, b3, b4};
    TSY_GUARD("IPLGradient Excpt", ToolGradient(r, g, b, count, x0, y0, x1, y1, mode));
}
// The mask tools take a level, a stencil value and a combine-mode string, all forwarded unchanged.
TSY_API void TSY_IPLMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                                  const char *combine) {
    TSY_GUARD("IPLMaskRectangle Excpt", ToolMaskRectangle(x0, y0, x1, y1, level, stencil, combine));
}
TSY_API void TSY_IPLMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                                const char *combine) {
    TSY_GUARD("IPLMaskEllipse Excpt", ToolMaskEllipse(x0, y0, x1, y1, level, stencil, combine));
}
TSY_API void TSY_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t level, const char *mode) {
    TSY_GUARD("IPLMaskWand Excpt", ToolMaskWand(x, y, tolerance, level, mode));
}
// The flood map arrives as an untyped pointer and is handed on as bytes. Its length is not known
// at this layer.
TSY_API void TSY_ColorRGBA32FromFloodMask(void *rgba32, const void *floodMap, int32_t r, int32_t g, int32_t b,
                                          int32_t a) {
    TSY_GUARD("ColorRGBA32FromFloodMask Excpt",
              ColorRGBA32FromFloodMask(rgba32, static_cast<const uint8_t *>(floodMap), r, g, b, a));
}
// TSY_ChooseFont forwards to ChooseTextFont, and the text-brush variant to its own routine. Both
// return 0 when the assignment inside the guard does not happen.
TSY_API int32_t TSY_ChooseFont(void) {
    int32_t result = 0;
    TSY_GUARD("ChooseFont Excpt", result = ChooseTextFont());
    return result;
}
TSY_API int32_t TSY_ChooseTextBrushFont(void) {
    int32_t result = 0;
    TSY_GUARD("ChooseTextBrushFont Excpt", result = ChooseTextBrushFont());
    return result;
}
