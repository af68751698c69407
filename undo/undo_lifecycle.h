// The undo history's part of the canvas lifecycle (called by engine/canvas).
#pragma once

// Canvas-sized work buffers, an empty history, the memory count of the work
// buffers; installs the allocation routines' history reclaim hook.
void UndoInit();
// Releases the work buffers and every step, and removes the reclaim hook.
void UndoRelease();
