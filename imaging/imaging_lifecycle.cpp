#include "imaging/imaging_lifecycle.h"

#include "core/alloc.h"
#include "core/engine_state.h"

// The four IPL working buffers follow the canvas; the two Tool buffers survive
// canvas changes (their next allocation call resizes them) and are released
// only when the record is cleared.
void ImagingRelease() {
    ReleaseBuffer(g_engine.IPLSrcBuffer32);
    ReleaseBuffer(g_engine.IPLDstBuffer32);
    ReleaseBuffer(g_engine.IPLSrcBuffer24);
    ReleaseBuffer(g_engine.IPLDstBuffer24);
    g_engine.IPLSrcBuffer32Size = g_engine.IPLDstBuffer32Size = 0;
    g_engine.IPLSrcBuffer24Size = g_engine.IPLDstBuffer24Size = 0;
}

void ImagingInit() { ImagingRelease(); }
