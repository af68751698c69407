// The push warp, the displacement bump and photo pop: three self-contained
// operations on the current layer through the processing buffers, used by the
// effect catalogue and exported to hosts.
#pragma once
#include <cstdint>

// Pushes the current layer's content from (x1, y1) to (x2, y2). Expects src
// to hold the layer un-premultiplied and leaves it premultiplied; dst gets
// the un-premultiplied result, loaded through the selection mask. Without
// src or dst nothing happens; otherwise the whole canvas is marked dirty for
// undo, also when the push fails.
void WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Displaces the premultiplied src by the relief of the image script at
// scriptPath, repeated over the canvas; the result goes through dst into the
// current layer (through the mask). colour (red + 256 green + 65536 blue)
// fills what comes from beyond the edges. Temporaries are released on every
// exit.
void IPLDisplacementBump(const char *scriptPath, double strength, int32_t colour);

// Sharpens the current layer, raises its contrast ("Hyper Contrast" with
// p3 = amount, after a mildest pass when lo(pop) is 1) and scales its
// saturation (50 unchanged). Returns 0 when the saturation step fails, 1
// otherwise.
int32_t IPLPhotoPop(int32_t amount, double saturation, int32_t pop);

// The saturation factor of photo pop: (s - 50) x 0.02 x 2 + 1 above 50,
// otherwise s x 0.02 x 3 - 2.
double PhotoPopSaturationFactor(double saturation);
