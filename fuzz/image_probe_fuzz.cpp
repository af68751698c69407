// Fuzz target: the size probes (BMP, JPEG, PNG, TIFF first and second page,
// PSD with its resolution resources) on the same bytes.
#include "imaging/library/codecs.h"
#include "imaging/library/imaging_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int32_t w = 0, h = 0, bits = 0;
    ISResolution32 res{};
    uint32_t sum = 0;
    auto add = [&] { sum += uint32_t(w) + uint32_t(h) + uint32_t(bits) + uint32_t(res.x) + uint32_t(res.y); };
    if (ProbeBMP(data, size, &w, &h, &bits, &res)) add();
    if (ProbeJPEG(data, size, &w, &h, &bits, &res)) add();
    if (ProbePNG(data, size, &w, &h, &bits, &res)) add();
    if (ProbeTIFF(data, size, 0, &w, &h, &bits, &res)) add();
    if (ProbeTIFF(data, size, 1, &w, &h, &bits, &res)) add();
    if (ProbePSD(data, size, &w, &h, &bits, &res)) add();
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
