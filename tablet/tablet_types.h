// The tablet group of the state record: the open tablet context, its packet
// buffer and the pressure scaling.
#pragma once
#include <cstdint>

constexpr int kTabletPacketCapacity = 256;  // packets one read can return
constexpr uint32_t kTabletFullPressure = 100;

// One packet as the module delivers it: status, x, y, normal pressure.
struct TabletPacket {
    uint32_t status;
    int32_t x;
    int32_t y;
    uint32_t normalPressure;
};

struct TabletGroup {
    uint32_t tabletContext;                             // the open context, or 0
    void *tabletWindow;                                 // the window given to TSY_InitTablet
    int32_t tabletOrigin[2];                            // screen position of that window's client-area origin
    TabletPacket tabletPackets[kTabletPacketCapacity];  // filled by TSY_ReadTabletPackets
    uint32_t tabletPacketCount;                         // packets in the buffer after the last read
    int32_t pressureMin;                                // axMin of the pressure axis
    int32_t pressureMax;                                // axMax
    int32_t pressureRange;                              // axMax - axMin
    float pressureScale;                                // 100 / pressureRange (range read as unsigned)
    uint32_t lastPressure;                              // last pressure handed out, 1..100 (100 at load)
};
