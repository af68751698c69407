/*
 * Forwards five tablet calls to a module opened with dlopen, binding each entry with dlsym through
 * Bind on its first call. The module and all entries start unbound. A missing module or symbol
 * leaves the pointer null, so the call returns 0 and the next call tries again. Each bound entry
 * is pushed onto a list headed by g_bound for inspection. The test hook unbinds everything, closes
 * the module and sets the name to load next.
 */
#include "platform/wintab.h"

#include <dlfcn.h>

#include <string>

namespace {

WintabEntry g_info = {"WTInfoA", 20, nullptr, nullptr};
WintabEntry g_open = {"WTOpenA", 21, nullptr, nullptr};
WintabEntry g_close = {"WTClose", 22, nullptr, nullptr};
WintabEntry g_packetsGet = {"WTPacketsGet", 23, nullptr, nullptr};
WintabEntry g_queueSizeSet = {"WTQueueSizeSet", 85, nullptr, nullptr};

// The binder: the module handle and the head of the bound list.
void *g_module = nullptr;
WintabEntry *g_bound = nullptr;
std::string g_libraryName = kWintabLibraryName;

// Returns the entry's address, loading the module and binding the entry when
// that has not happened yet. Null when either is missing.
void *Bind(WintabEntry &entry) {
    if (entry.address == nullptr) {
        // No error boxes to suppress here: dlopen reports failure by its result.
        if (g_module == nullptr) g_module = dlopen(g_libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (g_module != nullptr) {
            entry.address = dlsym(g_module, entry.name);
            if (entry.address != nullptr) {
                // Only reached while the address was null, so each entry joins the list at most
                // once until the test hook clears it.
                entry.next = g_bound;
                g_bound = &entry;
            }
        }
    }
    return entry.address;
}

template <typename Fn>
Fn Bound(WintabEntry &entry) {
    return reinterpret_cast<Fn>(Bind(entry));
}

}  // namespace

uint32_t WTInfoA(uint32_t category, uint32_t index, void *output) {
    auto fn = Bound<uint32_t (*)(uint32_t, uint32_t, void *)>(g_info);
    return fn == nullptr ? 0 : fn(category, index, output);
}

uint32_t WTOpenA(void *window, WintabLogContext *context, int32_t enable) {
    auto fn = Bound<uint32_t (*)(void *, WintabLogContext *, int32_t)>(g_open);
    return fn == nullptr ? 0 : fn(window, context, enable);
}

int32_t WTClose(uint32_t context) {
    auto fn = Bound<int32_t (*)(uint32_t)>(g_close);
    return fn == nullptr ? 0 : fn(context);
}

int32_t WTPacketsGet(uint32_t context, int32_t maxPackets, void *packets) {
    auto fn = Bound<int32_t (*)(uint32_t, int32_t, void *)>(g_packetsGet);
    return fn == nullptr ? 0 : fn(context, maxPackets, packets);
}

int32_t WTQueueSizeSet(uint32_t context, int32_t size) {
    auto fn = Bound<int32_t (*)(uint32_t, int32_t)>(g_queueSizeSet);
    return fn == nullptr ? 0 : fn(context, size);
}

const WintabEntry *WintabBoundEntries() { return g_bound; }

bool WintabModuleLoaded() { return g_module != nullptr; }

void WintabUseLibraryForTests(const char *path) {
    for (WintabEntry *e : {&g_info, &g_open, &g_close, &g_packetsGet, &g_queueSizeSet}) {
        // Addresses are cleared before dlclose, so no later call jumps into the closed module.
        e->address = nullptr;
        e->next = nullptr;
    }
    g_bound = nullptr;
    if (g_module != nullptr) dlclose(g_module);
    g_module = nullptr;
    g_libraryName = path != nullptr ? path : kWintabLibraryName;
}
