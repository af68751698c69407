// Layer loads and pixel reads that combine the layer table with the mask, the
// merge routines or the undo history.
#pragma once
#include <cstdint>

// The older loader: clears the current layer where the mask allows, then
// merges a canvas-sized RGBA32 image over the slot (Normal, full opacity).
void LoadRGBA32LayerOld(const uint8_t *src, int layer, int w, int h, int useMask);

// GetColorAt on the undo work canvas while a step can be undone (the canvas
// as the last step began); 0 otherwise.
uint32_t GetColorAtHistory(int x, int y);
