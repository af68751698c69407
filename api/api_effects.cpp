// Exports: effects and colour adjustments of processing buffers.
#include "api/api.h"
#include "engine/effect_frame.h"
#include "imaging/color_adjust.h"
#include "imaging/warps.h"

TSY_API int32_t TSY_IPLImageProcess(int32_t ignored, const char *name, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                    int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10, int32_t a11,
                                    int32_t a12, int32_t a13, int32_t a14, int32_t a15, int32_t a16, int32_t a17,
                                    int32_t a18, int32_t a19, const char *path) {
    (void)ignored;
    // The first parameter is discarded and a2 to a19 are packed in order, so args[0] is a2 and
    // args[17] is a19; the array lives on this stack frame and is valid only for the duration of
    // the IPLImageProcess call.
    const int32_t args[18] = {a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19};
    int32_t result = 0;
    // name and path are passed on around the packed array unchanged; result stays 0 if the guarded
    // call does not complete.
    TSY_GUARD("IPLImageProc Excpt", result = IPLImageProcess(name, args, path));
    return result;
}

TSY_API void TSY_ProcessBuffer_HSLAdjust(void *pixels, int32_t width, int32_t height, int32_t hueShift,
                                         int32_t saturationChange, int32_t lightnessChange) {
    // The untyped host pointer is viewed as bytes; width, height and the three signed changes
    // reach ProcessBufferHSLAdjust without any range check here.
    TSY_GUARD("ProcessBuffer_HSLAdjust Excpt", ProcessBufferHSLAdjust(static_cast<uint8_t *>(pixels), width, height,
                                                                      hueShift, saturationChange, lightnessChange));
}

TSY_API void TSY_ProcessBuffer_HSVAdjust(void *pixels, int32_t width, int32_t height, int32_t hueShift,
                                         int32_t saturationChange, int32_t valueChange) {
    // Same shape as the HSL export, except that the third change is handed to
    // ProcessBufferHSVAdjust as a value change.
    TSY_GUARD("ProcessBuffer_HSVAdjust Excpt", ProcessBufferHSVAdjust(static_cast<uint8_t *>(pixels), width, height,
                                                                      hueShift, saturationChange, valueChange));
}

TSY_API void TSY_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TSY_GUARD("WarpPointToPoint Excpt", WarpPointToPoint(x1, y1, x2, y2));
}

TSY_API void TSY_IPLDisplacementBummp(const char *scriptPath, double strength, int32_t colour) {
    // strength arrives as a double and is forwarded unconverted together with the script path and
    // colour.
    TSY_GUARD("IPLDisplacementBump Excpt", IPLDisplacementBump(scriptPath, strength, colour));
}

TSY_API int32_t TSY_IPLPhotoPop(int32_t amount, double saturation, int32_t pop) {
    int32_t result = 0;
    TSY_GUARD("IPLPhotoPop Excpt", result = IPLPhotoPop(amount, saturation, pop));
    return result;
}
