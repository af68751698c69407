/*
 * Writes the flattened canvas to a file one row at a time through one routine shared by the RGB24
 * and RGBA32 entry points. Each row is merged into a 16-bit-per-channel row, narrowed to 8 bits
 * and handed to the writer, whose bottomUp flag sets the row order.
 */
#include "engine/page_files.h"

#include "composite/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/pixel_formats.h"
#include "io/page_writer.h"

namespace {

int32_t SavePage(const char *path, const char *ext, int32_t dpi, bool withAlpha) {
    const int32_t w = g_engine.canvasWidth, h = g_engine.canvasHeight;
    if (w <= 0 || h <= 0) return 0;
    const int32_t bytesPerPixel = withAlpha ? 4 : 3;
    // Both rows are taken before any check, so a missing one skips the writing yet still reaches
    // the close and release below.
    uint16_t *row64 = x_NewShortUndoReduce(size_t(w) * 4);
    uint8_t *row8 = x_NewCharUndoReduce(size_t(w) * bytesPerPixel);
    PageWriter writer{};
    try {
        if (row64 != nullptr && row8 != nullptr && OpenPageWriter(writer, path, ext, w, h, dpi, withAlpha)) {
            for (int32_t i = 0; i < h; ++i) {
                // Example: h = 3 with bottomUp gives rows 2, 1, 0.
                const int32_t y = writer.bottomUp ? h - 1 - i : i;
                MergeRect(row64, 0, y, w, 1);
                if (withAlpha)
                    GetRGBA32FromRGBA64Rect(row8, w * 4, row64, w * 8, w, 1);
                else
                    GetRGB24FromRGBA64Rect(row8, w * 3, row64, w * 8, w, 1);
                // A failed write stops the loop; the partial file is then closed as usual.
                if (!WritePageRow(writer, row8)) break;
            }
        }
    } catch (...) {
        // The file stays incomplete and is removed; the guard records the failure.
        ClosePageWriter(writer);
        ReleaseBuffer(row64);
        ReleaseBuffer(row8);
        throw;
    }
    ClosePageWriter(writer);
    ReleaseBuffer(row64);
    ReleaseBuffer(row8);
    return 0;
}

}  // namespace

int32_t SavePageToFileRGB24(const char *path, const char *ext, int32_t dpi) {
    return SavePage(path, ext, dpi, false);
}

int32_t SavePageToFileRGB32(const char *path, const char *ext, int32_t dpi) {
    return SavePage(path, ext, dpi, true);
}
