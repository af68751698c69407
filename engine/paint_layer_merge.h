// Committing the stroke held in the paint layer.
#pragma once
#include <cstdint>

// Merges the paint layer's extents rectangle into slot `layer` with the
// stroke's mode and opacities, then clears the paint layer.
void PaintLayerMerge(int32_t layer);
