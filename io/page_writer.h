// Line writers for page files: the canvas is written one row at a time, so
// no full-size copy of the flattened image is made. The caller composites
// each row and hands it over in the writer's row order.
#pragma once
#include <cstdint>

#include "imaging/library/imaging_library.h"

struct PageWriter {
    HISDEST dest;
    HISLINES lines;                                  // null when the extension has no line writer
    int32_t (*next)(HISLINES writer, const uint8_t *row);
    int32_t (*destroy)(HISLINES writer);
    bool bottomUp;                                   // rows go bottom row first
};

// Opens the destination and, for a known extension, the line writer: RGB24
// rows (withAlpha false) for .bmp, .png, .jpg; RGBA32 rows (withAlpha true)
// for .png, .tga, .tif. Returns true when rows can be written. The writer
// must be closed with ClosePageWriter in every case.
bool OpenPageWriter(PageWriter &writer, const char *path, const char *ext, int32_t width, int32_t height,
                    int32_t dpi, bool withAlpha);
// Writes the next row; false once a row failed.
bool WritePageRow(PageWriter &writer, const uint8_t *row);
// Finishes the file (complete only when every row went through) and closes
// the destination; a file left incomplete is removed.
void ClosePageWriter(PageWriter &writer);
