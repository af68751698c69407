/*
 * Records the last failure text, truncated to 511 characters and terminated. TSY_FAILURE_INJECTION
 * builds also keep the injected failure text and its thrower.
 */
#include "core/errors.h"

#include <cstring>
#include <stdexcept>

#include "core/engine_state.h"

#if defined(TSY_FAILURE_INJECTION)
const char *g_injectFailure = nullptr;

void ThrowInjectedFailure() { throw std::runtime_error("injected failure"); }
#endif

void SetLastErrorText(const char *text) {
    if (text == nullptr) return;
    std::strncpy(g_engine.lastError, text, kLastErrorSize - 1);
    g_engine.lastError[kLastErrorSize - 1] = 0;
}
