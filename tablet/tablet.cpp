#include "tablet/tablet.h"

#include <cstring>

#include "core/engine_state.h"
#include "platform/system_info.h"
#include "platform/window.h"
#include "platform/wintab.h"

static_assert(sizeof(TabletPacket) == sizeof(WintabPacket), "the packet buffer holds module packets");

namespace {

constexpr const char *kContextName = "tessary tablet context";
constexpr uint32_t kPacketFields = kPK_STATUS | kPK_X | kPK_Y | kPK_NORMAL_PRESSURE;  // 1410
constexpr int32_t kDiscardLimit = 1000;
constexpr uint32_t kResetPressure = 10;
constexpr uint32_t kPressureRamp = 25;

TabletGroup &T() { return g_engine.tablet; }

// The packet at index when a context is open and the last read returned it.
const TabletPacket *PacketAt(uint32_t index) {
    if (T().tabletContext == 0 || index >= T().tabletPacketCount) return nullptr;
    return &T().tabletPackets[index];
}

}  // namespace

int32_t ScaleTabletPressure(uint32_t raw, float scale) {
    const float v = static_cast<float>(raw) * scale;
    if (!(v > 0.0f)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

int InitTablet(void *window) {
    TabletGroup &t = T();
    t.tabletWindow = window;
    // The pressure axis: without one there is no tablet to open.
    WintabAxis axis{};
    const uint32_t axisSize = WTInfoA(kWTI_DEVICES, kDVC_NPRESSURE, &axis);
    if (axisSize == 0) return 0;
    t.pressureMax = axis.axMax;
    t.pressureMin = axis.axMin;
    // axMax - axMin in two's complement: a module's extreme axis cannot overflow.
    const uint32_t range = static_cast<uint32_t>(axis.axMax) - static_cast<uint32_t>(axis.axMin);
    t.pressureRange = static_cast<int32_t>(range);
    // A zero range has no scale (every packet then reads the lowest pressure).
    t.pressureScale = range == 0 ? 0.0f : static_cast<float>(100.0 / range);

    // The default system context, reshaped: absolute status, position and
    // pressure packets, output in screen pixels with y growing downward.
    WintabLogContext context{};
    WTInfoA(kWTI_DEFCONTEXT, 0, &context);
    std::memset(context.lcName, 0, sizeof context.lcName);
    std::memcpy(context.lcName, kContextName, std::strlen(kContextName));
    context.lcOptions = kCXO_SYSTEM;
    context.lcPktData = kPacketFields;
    context.lcPktMode = 0;
    context.lcMoveMask = kPacketFields;
    context.lcBtnUpMask = context.lcBtnDnMask;
    context.lcOutOrgX = 0;
    context.lcOutOrgY = 0;
    context.lcOutExtX = GetSystemMetrics(kSM_CXSCREEN);
    context.lcOutExtY = -GetSystemMetrics(kSM_CYSCREEN);

    t.tabletContext = WTOpenA(window, &context, 1);
    if (t.tabletContext != 0) return WTQueueSizeSet(t.tabletContext, kTabletPacketCapacity);
    return static_cast<int>(axisSize);
}

int CloseTablet() {
    if (T().tabletContext == 0) return 0;
    const int result = WTClose(T().tabletContext);
    T().tabletContext = 0;
    return result;
}

int SetTabletOrigin() {
    if (T().tabletContext == 0) return 0;
    int32_t x = 0, y = 0;
    const int result = ClientToScreen(T().tabletWindow, &x, &y);
    T().tabletOrigin[0] = x;
    T().tabletOrigin[1] = y;
    return result;
}

int ResetTabletPressure() {
    T().lastPressure = kResetPressure;
    if (T().tabletContext == 0) return 0;
    return WTPacketsGet(T().tabletContext, kDiscardLimit, nullptr);
}

int ReadTabletPackets() {
    TabletGroup &t = T();
    t.tabletPacketCount = 0;
    if (t.tabletContext == 0) return 0;
    const int32_t n = WTPacketsGet(t.tabletContext, kTabletPacketCapacity, t.tabletPackets);
    // A module cannot claim more packets than the buffer holds, nor fewer than none.
    const int32_t count = n < 0 ? 0 : (n > kTabletPacketCapacity ? kTabletPacketCapacity : n);
    t.tabletPacketCount = static_cast<uint32_t>(count);
    return count;
}

int ReadTabletPressure(uint32_t index) {
    TabletGroup &t = T();
    if (t.tabletContext == 0) return static_cast<int>(t.lastPressure);
    if (index < t.tabletPacketCount) {
        // The axis minimum is not subtracted.
        int32_t p = ScaleTabletPressure(t.tabletPackets[index].normalPressure, t.pressureScale);
        if (p == 0) p = 1;
        t.lastPressure = static_cast<uint32_t>(p);
        return p;
    }
    // No such packet: hand out the stored value and ramp it toward full pressure.
    const uint32_t previous = t.lastPressure;
    t.lastPressure = previous + kPressureRamp > kTabletFullPressure ? kTabletFullPressure : previous + kPressureRamp;
    return static_cast<int>(previous);
}

int ReadRawTabletPressure(int32_t index) {
    // Any packet of the buffer (the count is not consulted); nothing outside it.
    if (T().tabletContext == 0 || index < 0 || index >= kTabletPacketCapacity) return 0;
    return ScaleTabletPressure(T().tabletPackets[index].normalPressure, T().pressureScale);
}

int IsPacketInvert(uint32_t index) {
    const TabletPacket *p = PacketAt(index);
    return p != nullptr && (p->status & kTPS_INVERT) != 0 ? 1 : 0;
}

int PacketStatus(uint32_t index) {
    const TabletPacket *p = PacketAt(index);
    return p != nullptr ? static_cast<int>(p->status) : 0;
}

int ReadTabletX(uint32_t index) {
    const TabletPacket *p = PacketAt(index);
    if (p == nullptr) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(p->x) - static_cast<uint32_t>(T().tabletOrigin[0]));
}

int ReadTabletY(uint32_t index) {
    const TabletPacket *p = PacketAt(index);
    if (p == nullptr) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(p->y) - static_cast<uint32_t>(T().tabletOrigin[1]));
}
