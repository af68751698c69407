// Exports: host services.
#include "api/api.h"
#include "host/host_services.h"

TSY_API int32_t TSY_GetWindowBackgroundColor(void) {
    // Each getter in this file returns 0 when its guarded call does not complete, so a 0 seen by
    // the host can mean failure as well as a real 0.
    int32_t result = 0;
    TSY_GUARD("GetWindowBackgroundColor Excpt", result = WindowBackgroundColor());
    return result;
}

TSY_API int32_t TSY_GetWindowTextColor(void) {
    int32_t result = 0;
    TSY_GUARD("GetWindowTextColor Excpt", result = WindowTextColor());
    return result;
}

TSY_API int32_t TSY_GetWindowCaptionSize(void) {
    int32_t result = 0;
    TSY_GUARD("GetWindowCaptionSize Excpt", result = WindowCaptionSize());
    return result;
}

TSY_API int32_t TSY_GetWindowSmallCaptionSize(void) {
    int32_t result = 0;
    TSY_GUARD("GetWindowSmallCaptionSize Excpt", result = WindowSmallCaptionSize());
    return result;
}

TSY_API int32_t TSY_GetWindowFixedFrameSize(void) {
    int32_t result = 0;
    TSY_GUARD("GetWindowFixedFrameSize Excpt", result = WindowFixedFrameSize());
    return result;
}

TSY_API int32_t TSY_GetTotalPhyMemory(void) {
    // The memory figures all pass through int32_t, so the host cannot receive a value above
    // 2147483647 whatever the callee computes.
    int32_t result = 0;
    TSY_GUARD("GetTotalPhyMemory Excpt", result = TotalPhyMemory());
    return result;
}

TSY_API int32_t TSY_GetAvailPhyMemory(void) {
    int32_t result = 0;
    TSY_GUARD("GetAvailPhyMemory Excpt", result = AvailPhyMemory());
    return result;
}

TSY_API int32_t TSY_GetTotalPgMemory(void) {
    // The page-file and virtual memory pairs mirror the physical pair above, each total and
    // available figure coming from its own call.
    int32_t result = 0;
    TSY_GUARD("GetTotalPgMemory Excpt", result = TotalPgMemory());
    return result;
}

TSY_API int32_t TSY_GetAvailPgMemory(void) {
    int32_t result = 0;
    TSY_GUARD("GetAvailPgMemory Excpt", result = AvailPgMemory());
    return result;
}

TSY_API int32_t TSY_GetTotalVirMemory(void) {
    int32_t result = 0;
    TSY_GUARD("GetTotalVirMemory Excpt", result = TotalVirMemory());
    return result;
}

TSY_API int32_t TSY_GetAvailVirMemory(void) {
    int32_t result = 0;
    TSY_GUARD("GetAvailVirMemory Excpt", result = AvailVirMemory());
    return result;
}

TSY_API int32_t TSY_SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t result = 0;
    // The four edges are forwarded in left, top, right, bottom order and the callee's status is
    // returned.
    TSY_GUARD("SetWindowBasePos Excpt", result = SetWindowBasePos(left, top, right, bottom));
    return result;
}

TSY_API int32_t TSY_IsCompositionEnabled(void) {
    int32_t result = 0;
    TSY_GUARD("IsCompositionEnabled Excpt", result = IsCompositionEnabled());
    return result;
}

TSY_API const char *TSY_GetDirInfo(void) {
    // Starts as a string literal, which has static storage, so the fallback pointer stays valid
    // after this export returns.
    const char *result = "";
    TSY_GUARD("GetDirInfo Excpt", result = DirInfo());
    return result;
}
