#include "imaging/imaging_lifecycle.h"

#include "core/alloc.h"
#include "core/engine_state.h"

void ImagingRelease() {
    ReleaseBuffer(g_engine.IPLSrcBuffer32);
    ReleaseBuffer(g_engine.IPLDstBuffer32);
    ReleaseBuffer(g_engine.ToolSrcBuffer32);
    ReleaseBuffer(g_engine.ToolDstBuffer32);
    g_engine.IPLSrcSize = g_engine.IPLDstSize = 0;
    g_engine.ToolSrcSize = g_engine.ToolDstSize = 0;
}

void ImagingInit() { ImagingRelease(); }
