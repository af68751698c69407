// Whole-canvas geometry: operations that change every used layer at once
// (resampling, seam carving, page resize, crop, quarter turns, flips), the
// pan of the current layer and the blur of a host RGB24 image.
//
// Every layer goes through two reused 8-bit scratch images: it is read as
// RGBA32 (high bytes), processed by the imaging library, and only on success
// made anew at the new size and loaded back without the mask, its alpha lock
// lifted for the load and restored after. A layer whose new buffer cannot be
// obtained keeps its old content. None of these change the canvas size in
// the engine state: the host brings it in line afterwards.
#pragma once
#include <cstdint>

// Sizes accepted for a layer: 1 .. kMaxCanvasSize on each axis.
bool ValidLayerSize(int width, int height);

// Resampling mode of the imaging library for a filter name (8 for unknown).
int ResampleModeForFilter(const char *filterName);

void IPLResize(int newWidth, int newHeight, const char *filterName);
// Carves every used layer to newWidth; newHeight must equal the canvas
// height (anything else does nothing).
void IPLSeamCarving(int newWidth, int newHeight);
void IPLResizePage(int newWidth, int newHeight, const char *anchor, int r, int g, int b);
void IPLCrop(int left, int top, int right, int bottom);
void IPLRotateLeft();
void IPLRotateRight();
void IPLFlipHorizontal();
void IPLFlipVertical();
void IPLPan(int dx, int dy, int wrapMode, int r, int g, int b, int a, int adjust);
void BlurMoreBufferRGB24(void *rgb24, int width, int height, int radius5, int amountPercent);
