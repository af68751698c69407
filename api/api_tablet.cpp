// Exports: tablet input.
#include "api/api.h"
#include "tablet/tablet.h"

// Each tablet export presets result to 0. That value is returned whenever the assignment inside
// TSY_GUARD does not take place, so 0 also covers a call that did not complete.
TSY_API int32_t TSY_InitTablet(void *window) {
    int32_t result = 0;
    TSY_GUARD("InitTablet Excpt", result = InitTablet(window));
    return result;
}

TSY_API int32_t TSY_CloseTablet(void) {
    int32_t result = 0;
    TSY_GUARD("CloseTablet Excpt", result = CloseTablet());
    return result;
}

TSY_API int32_t TSY_SetTabletOrigin(void) {
    int32_t result = 0;
    TSY_GUARD("SetTabletOrigin Excpt", result = SetTabletOrigin());
    return result;
}

TSY_API int32_t TSY_ResetTabletPressure(void) {
    int32_t result = 0;
    TSY_GUARD("ResetTabletPressure Excpt", result = ResetTabletPressure());
    return result;
}

// Reading packets is its own export. The per-index readers below each take a packet index and
// return one value for it.
TSY_API int32_t TSY_ReadTabletPackets(void) {
    int32_t result = 0;
    TSY_GUARD("ReadTabletPackets Excpt", result = ReadTabletPackets());
    return result;
}

TSY_API int32_t TSY_ReadTabletPressure(uint32_t index) {
    int32_t result = 0;
    TSY_GUARD("ReadTabletPressure Excpt", result = ReadTabletPressure(index));
    return result;
}

// Unlike the other per-index readers, this one takes a signed index and passes it through as
// int32_t.
TSY_API int32_t TSY_ReadRawTabletPressure(int32_t index) {
    int32_t result = 0;
    TSY_GUARD("ReadRawTabletPressure Excpt", result = ReadRawTabletPressure(index));
    return result;
}

TSY_API int32_t TSY_IsPacketInvert(uint32_t index) {
    int32_t result = 0;
    TSY_GUARD("IsPacketInvert Excpt", result = IsPacketInvert(index));
    return result;
}

TSY_API int32_t TSY_PacketStatus(uint32_t index) {
    int32_t result = 0;
    TSY_GUARD("PacketStatus Excpt", result = PacketStatus(index));
    return result;
}

TSY_API int32_t TSY_ReadTabletX(uint32_t index) {
    int32_t result = 0;
    TSY_GUARD("ReadTabletX Excpt", result = ReadTabletX(index));
    return result;
}

TSY_API int32_t TSY_ReadTabletY(uint32_t index) {
    int32_t result = 0;
    TSY_GUARD("ReadTabletY Excpt", result = ReadTabletY(index));
    return result;
}
