// Exports: imaging library start and stop and the working buffers.
#include "api/api.h"
#include "imaging/processing_buffers.h"

TSY_API void TSY_IPLInit(int32_t /*ignored*/) { TSY_GUARD("IPLInit Excpt", IPLInit()); }
TSY_API void TSY_IPLExit(void) { TSY_GUARD("IPLExit Excpt", IPLExit()); }

TSY_API void TSY_IPLAllocSrcBuffer32(void) { TSY_GUARD("IPLAllocSrcBuffer32 Excpt", IPLAllocSrcBuffer32()); }
TSY_API void TSY_IPLAllocDstBuffer32(void) { TSY_GUARD("IPLAllocDstBuffer32 Excpt", IPLAllocDstBuffer32()); }
TSY_API void TSY_IPLAllocSrcBuffer24(void) { TSY_GUARD("IPLAllocSrcBuffer24 Excpt", IPLAllocSrcBuffer24()); }
TSY_API void TSY_IPLAllocDstBuffer24(void) { TSY_GUARD("IPLAllocDstBuffer24 Excpt", IPLAllocDstBuffer24()); }
TSY_API void TSY_ToolAllocSrcBuffer32(void) { TSY_GUARD("ToolAllocSrcBuffer32 Excpt", ToolAllocSrcBuffer32()); }
TSY_API void TSY_ToolAllocDstBuffer32(void) { TSY_GUARD("ToolAllocDstBuffer32 Excpt", ToolAllocDstBuffer32()); }
TSY_API void TSY_IPLUpdateSrcBuffer32(void) { TSY_GUARD("IPLUpdateSrcBuffer32 Excpt", IPLUpdateSrcBuffer32()); }
TSY_API void TSY_IPLSetSrcBuffer32(const void *rgba32) {
    TSY_GUARD("IPLSetSrcBuffer32 Excpt", IPLSetSrcBuffer32(rgba32));
}
TSY_API void TSY_IPLSetDstBuffer32(const void *rgba32) {
    TSY_GUARD("IPLSetDstBuffer32 Excpt", IPLSetDstBuffer32(rgba32));
}
TSY_API void TSY_IPLFreeSrcBuffer32(void) { TSY_GUARD("IPLFreeSrcBuffer32 Excpt", IPLFreeSrcBuffer32()); }
TSY_API void TSY_IPLFreeDstBuffer32(void) { TSY_GUARD("IPLFreeDstBuffer32 Excpt", IPLFreeDstBuffer32()); }
TSY_API void TSY_IPLFreeSrcBuffer24(void) { TSY_GUARD("IPLFreeSrcBuffer24 Excpt", IPLFreeSrcBuffer24()); }
TSY_API void TSY_IPLFreeDstBuffer24(void) { TSY_GUARD("IPLFreeDstBuffer24 Excpt", IPLFreeDstBuffer24()); }
TSY_API void TSY_ToolFreeSrcBuffer32(void) { TSY_GUARD("ToolFreeSrcBuffer32 Excpt", ToolFreeSrcBuffer32()); }
TSY_API void TSY_ToolFreeDstBuffer32(void) { TSY_GUARD("ToolFreeDstBuffer32 Excpt", ToolFreeDstBuffer32()); }

