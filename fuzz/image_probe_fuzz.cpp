// Fuzz target: the size probes (BMP, JPEG, PNG, TIFF first and second page,
// PSD with its resolution resources) on the same bytes.
#include "imaging/library/codecs.h"
#include "imaging/library/imaging_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int32_t w = 0, h = 0, bits = 0;
    ISResolution32 res{};
    volatile int32_t sink = 0;
    if (ProbeBMP(data, size, &w, &h, &bits, &res)) sink = sink + w + h + bits + res.x;
    if (ProbeJPEG(data, size, &w, &h, &bits, &res)) sink = sink + w + h + bits + res.x;
    if (ProbePNG(data, size, &w, &h, &bits, &res)) sink = sink + w + h + bits + res.x;
    if (ProbeTIFF(data, size, 0, &w, &h, &bits, &res)) sink = sink + w + h + bits + res.x;
    if (ProbeTIFF(data, size, 1, &w, &h, &bits, &res)) sink = sink + w + h + bits + res.x;
    if (ProbePSD(data, size, &w, &h, &bits, &res)) sink = sink + w + h + bits + res.x;
    return 0;
}
