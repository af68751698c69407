// The tablet module interface as the engine calls it (docs/tablet-module.md):
// the records of the tablet standard with fixed-width Linux types. The
// engine's loader keeps the same layout; the size checks hold both to it.
#pragma once
#include <cstdint>

constexpr uint32_t kWTI_DEFCONTEXT = 3;
constexpr uint32_t kWTI_DEVICES = 100;
constexpr uint32_t kDVC_NPRESSURE = 15;
constexpr uint32_t kCXO_SYSTEM = 0x0001;
constexpr uint32_t kPK_STATUS = 0x0002;
constexpr uint32_t kPK_X = 0x0080;
constexpr uint32_t kPK_Y = 0x0100;
constexpr uint32_t kPK_NORMAL_PRESSURE = 0x0400;
constexpr uint32_t kTPS_INVERT = 0x0010;

struct WintabAxis {
    int32_t axMin;
    int32_t axMax;
    uint32_t axUnits;
    uint32_t axResolution;
};

struct WintabLogContext {
    char lcName[40];
    uint32_t lcOptions, lcStatus, lcLocks, lcMsgBase, lcDevice, lcPktRate;
    uint32_t lcPktData, lcPktMode, lcMoveMask, lcBtnDnMask, lcBtnUpMask;
    int32_t lcInOrgX, lcInOrgY, lcInOrgZ, lcInExtX, lcInExtY, lcInExtZ;
    int32_t lcOutOrgX, lcOutOrgY, lcOutOrgZ, lcOutExtX, lcOutExtY, lcOutExtZ;
    uint32_t lcSensX, lcSensY, lcSensZ;
    int32_t lcSysMode, lcSysOrgX, lcSysOrgY, lcSysExtX, lcSysExtY;
    uint32_t lcSysSensX, lcSysSensY;
};
static_assert(sizeof(WintabLogContext) == 172, "the context record of the module interface");

struct WintabPacket {
    uint32_t status;
    int32_t x;
    int32_t y;
    uint32_t normalPressure;
};
static_assert(sizeof(WintabPacket) == 16, "packets are 16 bytes");
