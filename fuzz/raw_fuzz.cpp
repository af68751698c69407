// Fuzz target: the camera RAW reader (LibRaw), embedded preview first, then
// a half-size development of the raw data.
#include <initializer_list>

#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool limited = (SetImageReadPixelLimit(int64_t(1) << 20), true);
    (void)limited;
    for (bool embedded : {true, false}) {
        int32_t w = 0, h = 0;
        uint8_t *px = DecodeRAW(data, size, &w, &h, embedded, 1.0, 0, -1, true);
        if (px == nullptr) continue;
        if (w <= 0 || h <= 0) __builtin_trap();
        uint32_t sum = 0;
        for (size_t i = 0, n = size_t(w) * size_t(h) * 3; i < n; ++i) sum += px[i];
        volatile uint32_t sink = sum;
        (void)sink;
        GlobalFree(px);
    }
    return 0;
}
