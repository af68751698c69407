// The image processing part of the canvas lifecycle (called by engine/canvas).
#pragma once

// A new canvas starts without the IPL processing buffers: what a previous
// canvas left is released (the host makes new ones at the canvas size). The
// Tool buffers outlive every canvas.
void ImagingInit();
void ImagingRelease();
