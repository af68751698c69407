// The records and constants of the pen tablet module interface (the tablet
// standard's records with fixed-width Linux types). Shared by the loader and
// by modules written in C++; docs/tablet-module.md describes them.
#pragma once
#include <cstdint>

constexpr const char *kWintabLibraryName = "libwintab32.so.1";

// Query categories and indices, context options and packet fields.
constexpr uint32_t kWTI_DEFCONTEXT = 3;
constexpr uint32_t kWTI_DEVICES = 100;
constexpr uint32_t kDVC_NPRESSURE = 15;
constexpr uint32_t kCXO_SYSTEM = 0x0001;
constexpr uint32_t kPK_STATUS = 0x0002;
constexpr uint32_t kPK_X = 0x0080;
constexpr uint32_t kPK_Y = 0x0100;
constexpr uint32_t kPK_NORMAL_PRESSURE = 0x0400;
constexpr uint32_t kTPS_INVERT = 0x0010;  // the eraser end of the pen

// One axis of the device (AXIS).
struct WintabAxis {
    int32_t axMin;
    int32_t axMax;
    uint32_t axUnits;
    uint32_t axResolution;  // 16.16 fixed point
};

// A tablet context (LOGCONTEXTA).
struct WintabLogContext {
    char lcName[40];
    uint32_t lcOptions;
    uint32_t lcStatus;
    uint32_t lcLocks;
    uint32_t lcMsgBase;
    uint32_t lcDevice;
    uint32_t lcPktRate;
    uint32_t lcPktData;
    uint32_t lcPktMode;
    uint32_t lcMoveMask;
    uint32_t lcBtnDnMask;
    uint32_t lcBtnUpMask;
    int32_t lcInOrgX, lcInOrgY, lcInOrgZ;
    int32_t lcInExtX, lcInExtY, lcInExtZ;
    int32_t lcOutOrgX, lcOutOrgY, lcOutOrgZ;
    int32_t lcOutExtX, lcOutExtY, lcOutExtZ;
    uint32_t lcSensX, lcSensY, lcSensZ;
    int32_t lcSysMode;
    int32_t lcSysOrgX, lcSysOrgY;
    int32_t lcSysExtX, lcSysExtY;
    uint32_t lcSysSensX, lcSysSensY;
};
static_assert(sizeof(WintabLogContext) == 172, "the context record of the module interface");

// One packet of a context opened with PK_STATUS | PK_X | PK_Y |
// PK_NORMAL_PRESSURE, fields in the standard's order.
struct WintabPacket {
    uint32_t status;
    int32_t x;
    int32_t y;
    uint32_t normalPressure;
};
static_assert(sizeof(WintabPacket) == 16, "packets are 16 bytes");
