// The bulk tool setter: tool options and grit tables (brush/), then the brush
// shape, which may load a picture through the imaging library.
#pragma once

// Sets the whole tool (see the argument list of TSY_SetTool), builds the grit
// tables and the brush shape. Returns blendPrimaryColorStrength.
int SetTool(float shapeScale, int gritCell, int gritCellThreshold, int gritPixelThreshold, int shapeSoftness,
            int colorVary, int gritRepeat, int blendStrength, int blendPrimaryColorStrength, int blendRemix,
            int reserved11, int shapeInvert, int reserved13, const char *grainSource, const char *shapeName,
            int shapeParam);
