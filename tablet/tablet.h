// Tablet input: the pen tablet context opened for the host's window, its
// packets pulled in batches of up to 256, and each packet's position (client
// coordinates of the window), pressure (1..100) and eraser state. Without a
// tablet every call gives neutral values and the pressure reader ramps up to
// full pressure.
#pragma once
#include <cstdint>

int InitTablet(void *window);
int CloseTablet();
int SetTabletOrigin();
int ResetTabletPressure();
int ReadTabletPackets();
int ReadTabletPressure(uint32_t index);
int ReadRawTabletPressure(int32_t index);
int IsPacketInvert(uint32_t index);
int PacketStatus(uint32_t index);
int ReadTabletX(uint32_t index);
int ReadTabletY(uint32_t index);

// trunc(raw * scale) in single precision, saturated to 0..INT32_MAX (a NaN
// gives 0), so a module's extreme values cannot overflow the conversion.
int32_t ScaleTabletPressure(uint32_t raw, float scale);
