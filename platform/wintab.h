// The pen tablet module (libwintab32.so.1), standing in for the system tablet
// library: loaded by name on the first tablet call, each entry bound by name
// when it is first called. A failed load is retried on the next call; a loaded
// module stays loaded for the life of the process.
//
// The module's interface (docs/tablet-module.md) keeps the records and calls
// of the tablet standard the engine was written against, with fixed-width
// Linux types: a context handle is an unsigned 32-bit value, a window is an
// opaque pointer (an X11 window id).
#pragma once
#include <cstdint>

#include "platform/wintab_records.h"

// The lazily bound entry: name, ordinal (kept for the record; ELF binds by
// name), bound address, next entry of the bound list.
struct WintabEntry {
    const char *name;
    int32_t ordinal;
    void *address;
    WintabEntry *next;
};

// The module calls. Each binds its entry on first use and returns 0 without
// doing anything when the module or the entry is missing.
uint32_t WTInfoA(uint32_t category, uint32_t index, void *output);
uint32_t WTOpenA(void *window, WintabLogContext *context, int32_t enable);
int32_t WTClose(uint32_t context);
int32_t WTPacketsGet(uint32_t context, int32_t maxPackets, void *packets);
int32_t WTQueueSizeSet(uint32_t context, int32_t size);

// ---- Inspection and test hooks (not exported) --------------------------------

// Head of the bound list (the entry bound last comes first), or null.
const WintabEntry *WintabBoundEntries();
// True once the module is loaded.
bool WintabModuleLoaded();
// Forgets the module and every binding (closing the module) and loads `path`
// (a file name or path; null restores libwintab32.so.1) on the next call.
void WintabUseLibraryForTests(const char *path);
