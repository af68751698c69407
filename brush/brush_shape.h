// Brush shapes: the 16-bit coverage map brushShape (maxBrushSize rows of
// maxBrushSize values; the current shape fills the top-left brushSize square),
// built as a round disc here or from a cached shape picture (engine/).
#pragma once

// The brush size the shape is built for, held to the shape buffer.
int BrushShapeSize();
// Zero-fills the whole shape buffer; false when there is none.
bool ClearBrushShape();
// Rewrites a layer's pixels into a grey "blob" suitable as a shape picture.
void CreateBlobFromImage(int layer, int mode);

// Writes the round shape for brushSize into brushShape (which the caller has
// cleared). `integerOffsets` measures distances from the integer half of the
// size, as the older loader does.
void DrawRoundShape(bool integerOffsets);
