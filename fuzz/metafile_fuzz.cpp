// Fuzz target: the enhanced-metafile renderer (bitmap records decoded and
// scaled onto a small output).
#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool limited = (SetImageReadPixelLimit(int64_t(1) << 22), true);
    (void)limited;
    uint8_t *px = RenderEMF(data, size, 48, 32, 0x00FF8040);
    if (px != nullptr) {
        uint32_t sum = 0;
        for (size_t i = 0; i < 48 * 32 * 3; ++i) sum += px[i];
        volatile uint32_t sink = sum;
        (void)sink;
        GlobalFree(px);
    }
    return 0;
}
