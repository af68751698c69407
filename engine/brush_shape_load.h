// Brush shapes from pictures (image scripts or image files), cached by name
// and parameter, with the round shape as the fallback.
#pragma once

// Rebuilds brushShape from the picture `name` (an image script or image file,
// turned by script effect 51 with `param`, cached by name and parameter) or,
// without a usable picture, as the round shape.
void SetBrushShape(const char *name, int param);
// The older loader: image files only, no blur, round shape from integer offsets.
void SetBrushShapeOriginal(const char *name, int param);
// Releases the cached picture; its name and parameter stay.
void UnloadBrushShape();
