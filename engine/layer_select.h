// Selecting the current layer.
#pragma once

// Makes the slot current and copies it (with the mask) into the undo work
// record; does nothing when the slot holds no buffer.
void LayerSelect(int index);
