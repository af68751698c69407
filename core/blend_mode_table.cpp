// Mode names to ids and back, from the catalogue.
#include "core/blend_mode_table.h"

#include <cstring>

static_assert(kBlendModeCount == 50, "ids 0..49");
// BlendModeAt and the predicates index the catalogue directly by id, so row i must hold id i.
static_assert([] {
    for (int i = 0; i < kBlendModeCount; ++i)
        if (kBlendModes[i].id != i) return false;
    return true;
}(), "the catalogue is indexed by id");
// SkipsTransparentSource tests only mode < kFirstAlphaMode. It agrees with IsAlphaMode only while
// the Alpha family is this one contiguous range.
static_assert([] {
    for (int i = 0; i < kBlendModeCount; ++i)
        if ((kBlendModes[i].family == BlendFamily::Alpha) != (i >= kFirstAlphaMode && i <= kLastAlphaMode))
            return false;
    return true;
}(), "the alpha modes are the ids from kFirstAlphaMode to kLastAlphaMode");

int BlendModeFromName(const char *name) {
    if (name == nullptr) return kModeNormal;
    for (const BlendModeInfo &m : kBlendModes)
        if (m.name != nullptr && std::strcmp(m.name, name) == 0) return m.id;
    return kModeNormal;
}

const char *BlendModeName(int id) {
    const BlendModeInfo *m = BlendModeAt(id);
    return m != nullptr ? m->name : nullptr;
}
