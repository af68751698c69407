// A scripted pen tablet module for the tests, built as libwintab32.so.1 in its
// own folder. The test steers it through the fake_wintab_* calls (found with
// dlsym on the same module) and reads back what the engine handed it.
// Built with FAKE_WINTAB_NO_QUEUE_SIZE it lacks WTQueueSizeSet.
#include <cstring>
#include <deque>

#include "platform/wintab_records.h"

namespace {

// Holds every scripted input and every recorded argument, so that one assignment in
// fake_wintab_reset restores all of them together. The defaults are a pressure axis of 0..1023 and
// an open handle of 7. openContext 0 means no context is open. queueSize and receivedEnable start
// at -1, so a test can tell that WTQueueSizeSet or WTOpenA never ran.
struct FakeState {
    bool hasPressureAxis = true;
    int32_t axMin = 0;
    int32_t axMax = 1023;
    // WTOpenA returns this value. A value of 0 makes the open fail, because the calls that check
    // openContext reject 0.
    uint32_t openHandle = 7;
    // Holds the handle of the open context; WTClose, WTPacketsGet and WTQueueSizeSet act only when
    // they are given this handle.
    uint32_t openContext = 0;
    int32_t queueSize = -1;
    int32_t closeCalls = 0;
    WintabLogContext received{};
    void *receivedWindow = nullptr;
    int32_t receivedEnable = -1;
    // Packets wait here in the order the test queued them; WTPacketsGet removes them from the
    // front.
    std::deque<WintabPacket> queue;
};
FakeState g_fake;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fake_wintab_reset(int hasPressureAxis, int32_t axMin, int32_t axMax,
                                                              uint32_t openHandle) {
    // Replacing the whole struct also empties the packet queue and clears the close count and the
    // recorded open arguments before the new axis and handle are applied.
    g_fake = FakeState{};
    g_fake.hasPressureAxis = hasPressureAxis != 0;
    g_fake.axMin = axMin;
    g_fake.axMax = axMax;
    g_fake.openHandle = openHandle;
}

__attribute__((visibility("default"))) void fake_wintab_queue(uint32_t status, int32_t x, int32_t y,
                                                              uint32_t pressure) {
    g_fake.queue.push_back(WintabPacket{status, x, y, pressure});
}

__attribute__((visibility("default"))) int fake_wintab_queued(void) { return static_cast<int>(g_fake.queue.size()); }

// What WTOpenA received, the queue size set, and how often WTClose ran.
__attribute__((visibility("default"))) void fake_wintab_received(WintabLogContext *context, void **window,
                                                                 int32_t *enable, int32_t *queueSize,
                                                                 int32_t *closeCalls) {
    *context = g_fake.received;
    *window = g_fake.receivedWindow;
    *enable = g_fake.receivedEnable;
    *queueSize = g_fake.queueSize;
    *closeCalls = g_fake.closeCalls;
}

// Answers only two queries, the pressure axis and the default context, and returns 0 for any other
// query. With a null output it still returns the record size, so a caller can ask for the size
// without a buffer. With no pressure axis it returns 0, which the engine reads as no tablet.
__attribute__((visibility("default"))) uint32_t WTInfoA(uint32_t category, uint32_t index, void *output) {
    if (category == kWTI_DEVICES && index == kDVC_NPRESSURE) {
        if (!g_fake.hasPressureAxis) return 0;
        if (output != nullptr) {
            // The axis record takes the scripted minimum and maximum; its last two fields are
            // zero.
            WintabAxis axis{g_fake.axMin, g_fake.axMax, 0, 0};
            std::memcpy(output, &axis, sizeof axis);
        }
        return sizeof(WintabAxis);
    }
    if (category == kWTI_DEFCONTEXT && index == 0) {
        if (output != nullptr) {
            // Every field gets a distinct nonzero value, so the test can tell which fields the
            // engine kept and which it rewrote before it called WTOpenA.
            WintabLogContext c{};
            std::strcpy(c.lcName, "Fake default context");
            c.lcOptions = 0x0004 | kCXO_SYSTEM;
            c.lcStatus = 0x0001;
            c.lcDevice = 3;
            c.lcPktRate = 100;
            c.lcPktData = 0xFFFF;
            c.lcPktMode = 0x0100;
            c.lcMoveMask = 0xFFFF;
            c.lcBtnDnMask = 0x1F;
            c.lcBtnUpMask = 0x03;
            c.lcInExtX = 15200;
            c.lcInExtY = 9500;
            c.lcOutOrgX = 11;
            c.lcOutOrgY = 12;
            c.lcOutExtX = 15200;
            c.lcOutExtY = 9500;
            c.lcSysMode = 0;
            c.lcSysExtX = 1920;
            c.lcSysExtY = 1080;
            std::memcpy(output, &c, sizeof c);
        }
        return sizeof(WintabLogContext);
    }
    return 0;
}

// Records the window, the enable flag and a copy of the context, then marks the scripted handle as
// open. When the handle is 0, openContext stays 0 and the open counts as failed.
__attribute__((visibility("default"))) uint32_t WTOpenA(void *window, WintabLogContext *context, int32_t enable) {
    g_fake.receivedWindow = window;
    g_fake.receivedEnable = enable;
    if (context != nullptr) g_fake.received = *context;
    g_fake.openContext = g_fake.openHandle;
    return g_fake.openHandle;
}

// Counts every call, rejected ones included. It closes only the handle that is open, so a second
// close of the same handle returns 0.
__attribute__((visibility("default"))) int32_t WTClose(uint32_t context) {
    ++g_fake.closeCalls;
    if (context == 0 || context != g_fake.openContext) return 0;
    g_fake.openContext = 0;
    return 1;
}

// Hands out at most maxPackets packets from the front of the queue and returns their count. With a
// null buffer the packets are still removed and counted. For example, 300 queued packets with a
// limit of 256 give 256 on the first call and 44 on the next.
__attribute__((visibility("default"))) int32_t WTPacketsGet(uint32_t context, int32_t maxPackets, void *packets) {
    if (context == 0 || context != g_fake.openContext || maxPackets <= 0) return 0;
    int32_t n = 0;
    auto *out = static_cast<WintabPacket *>(packets);
    while (n < maxPackets && !g_fake.queue.empty()) {
        if (out != nullptr) out[n] = g_fake.queue.front();
        g_fake.queue.pop_front();
        ++n;
    }
    return n;
}

#ifndef FAKE_WINTAB_NO_QUEUE_SIZE
// Compiled only when FAKE_WINTAB_NO_QUEUE_SIZE is undefined. It stores the size only when the
// handle names the open context.
__attribute__((visibility("default"))) int32_t WTQueueSizeSet(uint32_t context, int32_t size) {
    if (context == 0 || context != g_fake.openContext) return 0;
    g_fake.queueSize = size;
    return 1;
}
#endif

}  // extern "C"
