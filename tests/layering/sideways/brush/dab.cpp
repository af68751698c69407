// Fixture for the include check: brush/ including composite/ sideways must fail.
#include "composite/merge.h"
