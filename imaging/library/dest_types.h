// The records behind destinations and line writers. Library-internal; the
// engine only holds HISDEST and HISLINES handles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "imaging/library/imaging_library.h"

struct ISDest {
    FILE *file;       // the temporary file, open for reading and writing
    char *path;       // the target path
    char *tempPath;   // the temporary file beside it
    int32_t complete; // a writer finished a whole image
    int32_t failed;   // a write or seek failed
};

enum ISLineKind : int32_t { kLinesBMP = 1, kLinesPNG, kLinesJPG, kLinesTGA, kLinesTIFF };

struct ISLineWriter {
    int32_t kind;          // ISLineKind: the row and destroy calls check it
    ISDest *dest;
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel; // of the rows the caller passes
    int32_t rowsWritten;
    int32_t failed;        // a row or the set-up failed: the file is not finished
    uint8_t *row;          // a row in the file's own layout (malloc'ed; may be null)
    void *codec;           // the codec's own state
};

// Appends bytes; marks the destination failed on a short write. 1 on success.
int32_t DestWrite(ISDest *dest, const void *data, size_t size);
// Little-endian helpers for the writers of our own formats.
inline void PutLE16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLE32(uint8_t *p, uint32_t v) {
    PutLE16(p, v);
    PutLE16(p + 2, v >> 16);
}
inline void PutBE16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void PutBE32(uint8_t *p, uint32_t v) {
    PutBE16(p, v >> 16);
    PutBE16(p + 2, v);
}
// A line writer of the given kind on dest with everything else zero; null on
// shortage or an unusable size (width or height not above 0, or rowBytes
// above 2^31).
ISLineWriter *NewLineWriter(int32_t kind, ISDest *dest, int32_t width, int32_t height, int32_t bytesPerPixel,
                            size_t fileRowBytes);
void FreeLineWriter(ISLineWriter *writer);
// Writes every row of a packed image through a line writer's row call, top
// row first or bottom row first, then destroys it. Returns the destroy result.
int32_t WriteAllLines(ISLineWriter *writer, const uint8_t *data, size_t stride, bool bottomUp,
                      int32_t (*next)(ISLineWriter *, const uint8_t *), int32_t (*destroy)(ISLineWriter *));
