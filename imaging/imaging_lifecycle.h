// The image processing part of the canvas lifecycle (called by engine/canvas).
#pragma once

// A new canvas starts without processing buffers: what a previous canvas left
// is released (the host makes new ones at the canvas size).
void ImagingInit();
void ImagingRelease();
