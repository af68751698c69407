#include "engine/tool_setup.h"

#include "brush/tool_state.h"
#include "core/engine_state.h"
#include "engine/brush_shape_load.h"

int SetTool(float shapeScale, int gritCell, int gritCellThreshold, int gritPixelThreshold, int shapeSoftness,
            int colorVary, int gritRepeat, int blendStrength, int blendPrimaryColorStrength, int blendRemix,
            int reserved11, int shapeInvert, int reserved13, const char *grainSource, const char *shapeName,
            int shapeParam) {
    SetToolOptions(shapeScale, gritCell, gritCellThreshold, gritPixelThreshold, shapeSoftness, colorVary, gritRepeat,
                   blendStrength, blendPrimaryColorStrength, blendRemix, reserved11, shapeInvert, reserved13,
                   grainSource, shapeParam);
    // The shape reads only the shape options set above; the blend strengths
    // and switches set after them do not take part in it.
    SetBrushShape(shapeName, g_engine.tool.shapeParam);
    return g_engine.tool.blendPrimaryColorStrength;
}
