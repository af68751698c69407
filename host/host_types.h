// The host-services group of the state record.
#pragma once
#include <cstdint>

constexpr int kDirInfoSize = 260;  // the system directory text, terminator included

struct HostGroup {
    char dirInfo[kDirInfoSize];  // the text TSY_GetDirInfo returned last; each call overwrites it
};
