#include "brush/brush_lifecycle.h"
#include "core/engine_state.h"
#include "undo/dirty_rect.h"
