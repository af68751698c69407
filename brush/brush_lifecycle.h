// The brush subsystem's part of the canvas lifecycle (called by engine/canvas).
#pragma once

// Brush-sized buffers for a new canvas geometry: the twenty grit tables, the
// shape buffer and one blend buffer; tracing off. Buffers a previous canvas
// left are released before they are replaced.
void BrushInit();
// Releases the blend buffers, the paint layer, the shape buffer, the cached
// shape picture and the grit tables.
void BrushRelease();

// The random byte tables the grain is drawn from, built from the seed; they
// live as long as the process and are rebuilt only when the seed changes.
void RandomTablesInit();
void RandomTablesRelease();
