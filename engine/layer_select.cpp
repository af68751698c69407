/*
 * Makes a layer current and, only when that succeeds, saves it for undo.
 */
#include "engine/layer_select.h"

#include "core/layers.h"
#include "undo/undo.h"

void LayerSelect(int index) {
    if (LayerMakeCurrent(index)) UndoSaveBackBuffer(index);
}
