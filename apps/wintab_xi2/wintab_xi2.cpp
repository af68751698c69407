// libwintab32.so.1 for Linux pen tablets through XInput2.
//
// Pens are the slave pointer devices with an "Abs Pressure" valuator. The
// module keeps its own X connection, selects raw motion and button events of
// every device on the root window (raw events reach the root whatever other
// clients select) and turns each raw event of a pen into one packet: status
// (TPS_INVERT for an eraser tool), x and y mapped from the pen's absolute
// axes onto the context's output area, and the normal pressure rescaled to the
// pressure axis the module reports (the first pen's). Packets are queued when
// the caller asks for them: the caller polls, there are no messages.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "pen_mapping.h"
#include "wintab_module.h"

#define WT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Pen {
    int id;
    bool eraser;
    int xNumber, yNumber, pressureNumber;  // valuator numbers
    double xMin, xMax, yMin, yMax, pMin, pMax;
    double x, y, pressure;  // the last values seen (raw events carry only what changed)
};

struct Module {
    Display *display = nullptr;
    bool tried = false;
    int xiOpcode = -1;
    std::vector<Pen> pens;
    WintabAxis axis{};
    uint32_t openContext = 0;
    uint32_t nextContext = 1;
    WintabLogContext context{};
    std::deque<WintabPacket> queue;
    size_t queueLimit = 8;  // the standard's default queue length
};
Module g;

int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

std::string AtomName(Display *d, Atom atom) {
    if (atom == None) return std::string();
    char *name = XGetAtomName(d, atom);
    std::string s = name != nullptr ? name : "";
    if (name != nullptr) XFree(name);
    return s;
}

void FindPens() {
    g.pens.clear();
    int count = 0;
    XIDeviceInfo *devices = XIQueryDevice(g.display, XIAllDevices, &count);
    if (devices == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo &dev = devices[i];
        if (dev.use != XISlavePointer && dev.use != XIFloatingSlave) continue;
        Pen pen{};
        pen.id = dev.deviceid;
        pen.eraser = PenIsEraser(dev.name);
        pen.xNumber = pen.yNumber = pen.pressureNumber = -1;
        for (int c = 0; c < dev.num_classes; ++c) {
            if (dev.classes[c]->type != XIValuatorClass) continue;
            const auto *v = reinterpret_cast<const XIValuatorClassInfo *>(dev.classes[c]);
            const std::string label = AtomName(g.display, v->label);
            if (label == "Abs Pressure") {
                pen.pressureNumber = v->number;
                pen.pMin = v->min;
                pen.pMax = v->max;
                pen.pressure = v->value;
            } else if (label == "Abs X" || (label.empty() && v->number == 0)) {
                pen.xNumber = v->number;
                pen.xMin = v->min;
                pen.xMax = v->max;
                pen.x = v->value;
            } else if (label == "Abs Y" || (label.empty() && v->number == 1)) {
                pen.yNumber = v->number;
                pen.yMin = v->min;
                pen.yMax = v->max;
                pen.y = v->value;
            }
        }
        if (pen.pressureNumber >= 0 && pen.xNumber >= 0 && pen.yNumber >= 0 && pen.pMax > pen.pMin)
            g.pens.push_back(pen);
    }
    XIFreeDeviceInfo(devices);
    if (!g.pens.empty()) {
        g.axis.axMin = static_cast<int32_t>(g.pens[0].pMin);
        g.axis.axMax = static_cast<int32_t>(g.pens[0].pMax);
        if (g.axis.axMax <= g.axis.axMin) g.axis.axMax = g.axis.axMin + 1;
    }
}

// Opens the connection and finds the pens once.
bool Ready() {
    if (!g.tried) {
        g.tried = true;
        g.display = XOpenDisplay(nullptr);
        if (g.display != nullptr) {
            XSetErrorHandler(IgnoreErrors);
            int event = 0, error = 0, major = 2, minor = 0;
            if (!XQueryExtension(g.display, "XInputExtension", &g.xiOpcode, &event, &error) ||
                XIQueryVersion(g.display, &major, &minor) != Success) {
                XCloseDisplay(g.display);
                g.display = nullptr;
            } else {
                FindPens();
            }
        }
    }
    return g.display != nullptr;
}

void Select(bool on) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
    }
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(g.display, DefaultRootWindow(g.display), &mask, 1);
    XFlush(g.display);
}

Pen *PenById(int id) {
    for (Pen &p : g.pens)
        if (p.id == id) return &p;
    return nullptr;
}

void Handle(const XIRawEvent *raw) {
    Pen *pen = PenById(raw->sourceid);
    if (pen == nullptr) pen = PenById(raw->deviceid);
    if (pen == nullptr) return;
    const double *value = raw->valuators.values;
    for (int n = 0; n < raw->valuators.mask_len * 8; ++n) {
        if (!XIMaskIsSet(raw->valuators.mask, n)) continue;
        if (n == pen->xNumber) pen->x = *value;
        if (n == pen->yNumber) pen->y = *value;
        if (n == pen->pressureNumber) pen->pressure = *value;
        ++value;
    }
    if (g.queue.size() >= g.queueLimit) return;  // a full queue drops new packets
    const WintabLogContext &c = g.context;
    WintabPacket p{};
    p.status = pen->eraser ? kTPS_INVERT : 0u;
    p.x = MapPenAxis(pen->x, pen->xMin, pen->xMax, c.lcOutOrgX, c.lcOutExtX, false);
    p.y = MapPenAxis(pen->y, pen->yMin, pen->yMax, c.lcOutOrgY, c.lcOutExtY, true);
    p.normalPressure = MapPenPressure(pen->pressure, pen->pMin, pen->pMax, g.axis.axMin, g.axis.axMax);
    g.queue.push_back(p);
}

// Moves the pending X events of the open context into the queue.
void Pump() {
    if (g.display == nullptr || g.openContext == 0) return;
    while (XPending(g.display) > 0) {
        XEvent ev;
        XNextEvent(g.display, &ev);
        XGenericEventCookie *cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != g.xiOpcode) continue;
        if (!XGetEventData(g.display, cookie)) continue;
        if (cookie->evtype == XI_RawMotion || cookie->evtype == XI_RawButtonPress ||
            cookie->evtype == XI_RawButtonRelease)
            Handle(static_cast<const XIRawEvent *>(cookie->data));
        XFreeEventData(g.display, cookie);
    }
}

}  // namespace

WT_EXPORT uint32_t WTInfoA(uint32_t category, uint32_t index, void *output) {
    if (!Ready()) return 0;
    if (category == kWTI_DEVICES && index == kDVC_NPRESSURE) {
        if (g.pens.empty()) return 0;
        if (output != nullptr) std::memcpy(output, &g.axis, sizeof g.axis);
        return sizeof(WintabAxis);
    }
    if (category == kWTI_DEFCONTEXT && index == 0) {
        if (output != nullptr) {
            const int screen = DefaultScreen(g.display);
            WintabLogContext c{};
            std::strncpy(c.lcName, "XInput2 pen context", sizeof c.lcName - 1);
            c.lcOptions = kCXO_SYSTEM;
            c.lcPktRate = 100;
            c.lcPktData = kPK_STATUS | kPK_X | kPK_Y | kPK_NORMAL_PRESSURE;
            c.lcMoveMask = c.lcPktData;
            c.lcBtnDnMask = 0x1F;
            c.lcBtnUpMask = 0x1F;
            c.lcInExtX = c.lcOutExtX = c.lcSysExtX = DisplayWidth(g.display, screen);
            c.lcInExtY = c.lcOutExtY = c.lcSysExtY = DisplayHeight(g.display, screen);
            c.lcSensX = c.lcSensY = c.lcSensZ = c.lcSysSensX = c.lcSysSensY = 0x10000;
            std::memcpy(output, &c, sizeof c);
        }
        return sizeof(WintabLogContext);
    }
    return 0;
}

WT_EXPORT uint32_t WTOpenA(void *window, WintabLogContext *context, int32_t enable) {
    (void)window;  // a system context: packets come from the whole screen
    (void)enable;
    if (!Ready() || context == nullptr) return 0;
    FindPens();  // pens plugged in since the last look
    if (g.pens.empty()) return 0;
    g.context = *context;
    g.queue.clear();
    g.openContext = g.nextContext++;
    if (g.nextContext == 0) g.nextContext = 1;
    Select(true);
    return g.openContext;
}

WT_EXPORT int32_t WTClose(uint32_t context) {
    if (context == 0 || context != g.openContext) return 0;
    Select(false);
    g.openContext = 0;
    g.queue.clear();
    return 1;
}

WT_EXPORT int32_t WTPacketsGet(uint32_t context, int32_t maxPackets, void *packets) {
    if (context == 0 || context != g.openContext || maxPackets <= 0) return 0;
    Pump();
    int32_t n = 0;
    auto *out = static_cast<WintabPacket *>(packets);
    while (n < maxPackets && !g.queue.empty()) {
        if (out != nullptr) out[n] = g.queue.front();
        g.queue.pop_front();
        ++n;
    }
    return n;
}

WT_EXPORT int32_t WTQueueSizeSet(uint32_t context, int32_t size) {
    if (context == 0 || context != g.openContext || size <= 0) return 0;
    g.queueLimit = static_cast<size_t>(size);
    while (g.queue.size() > g.queueLimit) g.queue.pop_front();
    return 1;
}
