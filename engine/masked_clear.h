// Clearing the current layer to a colour through the mask and the texture.
#pragma once
#include <cstdint>

// Without an active mask the whole current layer takes the colour; with one,
// a canvas-sized image of the colour is loaded with mask-and-texture weights.
void MaskClearLayerAlpha(int32_t r, int32_t g, int32_t b, int32_t a);
