// The canvas lifecycle: creation, resize and deletion set up and release
// every subsystem's canvas-sized and brush-sized state in a fixed order.
#pragma once

void CanvasCreate(void *hostWindow, int width, int height, int maxBrushSize, int reserved);
void CanvasNewSize(void *hostWindow, int width, int height, int maxBrushSize, int reserved);
void CanvasDelete();

// A requested canvas width or height outside 0..10000 becomes 100.
int ClampCanvasSize(int v);
// A requested maximum brush size is limited to 0..1000, the sizes a brush can have.
int ClampMaxBrushSize(int v);
