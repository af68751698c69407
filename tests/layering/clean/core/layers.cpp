// Fixture for the include check: downward includes pass.
#include "core/layers.h"
#include "platform/window.h"
