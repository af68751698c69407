// Fixture for the include check: core/ reaching up into undo/ must fail.
#include "core/alloc.h"
#include "undo/undo.h"
