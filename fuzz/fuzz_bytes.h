// A reader of fuzz input bytes for targets that build a well-formed file from
// them: every value comes from the input, and reading past its end gives 0.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzBytes {
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    // A value in 0..n-1 (n >= 1).
    unsigned Below(unsigned n) { return (static_cast<unsigned>(Byte()) << 8 | Byte()) % n; }
    bool Flag() { return (Byte() & 1) != 0; }
    // The next byte of the rest of the input, cycling; 0 when it is empty.
    uint8_t Cycle(size_t &i) const {
        if (pos >= size) return 0;
        const uint8_t v = data[pos + i % (size - pos)];
        ++i;
        return v;
    }
};
