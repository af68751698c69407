/*
 * Opens a file destination and, by extension and by whether rows carry alpha, picks one of the
 * imaging library's line writers, keeping its handle and its next and destroy functions in a
 * PageWriter. WritePageRow and ClosePageWriter then call through those functions without knowing
 * the format. Calls go Open, WritePageRow once per row in the writer's row order (last row first
 * when bottomUp is set), then ClosePageWriter, which must run even when Open failed because the
 * destination may already be open.
 */
#include "io/page_writer.h"

#include "io/image_files.h"

namespace {

// No chroma subsampling for page JPEGs: 1 x 1 for every component.
const int32_t kJpegFullSampling[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

bool OpenPageWriter(PageWriter &w, const char *path, const char *ext, int32_t width, int32_t height, int32_t dpi,
                    bool withAlpha) {
    // Reset first, so bottomUp is false except for BMP and a reused writer never keeps another
    // file's handles or functions.
    w = PageWriter{};
    w.dest = IS40_OpenFileDest(path, 0);
    if (w.dest == nullptr) return false;
    // PNG takes dots per metre (300 dpi gives about 11811.02), JPEG takes the dpi as given.
    const ISResolution perMetre{DotsPerMetre(dpi), DotsPerMetre(dpi), 1};
    const ISResolution perInch{double(dpi), double(dpi), 1};
    if (!withAlpha) {
        if (ExtensionIs(ext, ".bmp")) {
            const ISResolution bmpRes{DotsPerMetre(dpi), DotsPerMetre(dpi), 0};
            // BMP stores rows bottom to top, so bottomUp tells the caller to hand over the last
            // canvas row first.
            w.lines = IS40_InitWriteBMPLines(w.dest, width, height, 24, 0, nullptr, &bmpRes, 0);
            w.next = IS40_WriteNextBMPLine;
            w.destroy = IS40_DestroyWriteBMPLines;
            w.bottomUp = true;
        } else if (ExtensionIs(ext, ".png")) {
            // RGB24 rows are width * 3 bytes, for example 3000 bytes for a width of 1000.
            w.lines = IS40_InitWritePNGLines(w.dest, width, height, width * 3, 8, 0, nullptr, 2, 0.0, &perMetre, 0);
            w.next = IS40_WriteNextPNGLine;
            w.destroy = IS40_DestroyWritePNGLines;
        } else if (ExtensionIs(ext, ".jpg")) {
            // These JPEG settings are library calls without a writer handle, so they must come
            // before the writer is created.
            IS40_SetJPGDCT(3);
            IS40_SetJPGSmoothingFactor(0);
            IS40_SetJPGDownsampleFactors(kJpegFullSampling, kJpegFullSampling);
            w.lines = IS40_InitWriteJPGLines(w.dest, width, height, 97, 24, &perInch, 0);
            w.next = IS40_WriteNextJPGLine;
            w.destroy = IS40_DestroyWriteJPGLines;
        }
    } else {
        if (ExtensionIs(ext, ".png")) {
            // RGBA32 rows are width * 4 bytes.
            w.lines = IS40_InitWritePNGLines(w.dest, width, height, width * 4, 8, 0, nullptr, 6, 0.0, &perMetre, 0);
            w.next = IS40_WriteNextPNGLine;
            w.destroy = IS40_DestroyWritePNGLines;
        } else if (ExtensionIs(ext, ".tga")) {
            w.lines = IS40_InitWriteTGALines(w.dest, width, height, 32, 0, 0);
            w.next = IS40_WriteNextTGALine;
            w.destroy = IS40_DestroyWriteTGALines;
        } else if (ExtensionIs(ext, ".tif")) {
            const ISResolution tiffRes{double(dpi), double(dpi), 2};
            w.lines = IS40_InitWriteTIFFLines(w.dest, width, height, 32, 0, 8, &tiffRes, 0);
            w.next = IS40_WriteNextTIFFLine;
            w.destroy = IS40_DestroyWriteTIFFLines;
        }
    }
    // An unmatched extension or a failed init leaves lines null, so this returns false while dest
    // may still be open.
    return w.lines != nullptr;
}

// A writer that never opened returns false rather than calling a null function; a zero from next
// counts as a failed row.
bool WritePageRow(PageWriter &w, const uint8_t *row) { return w.lines != nullptr && w.next(w.lines, row) != 0; }

void ClosePageWriter(PageWriter &w) {
    // The line writer is destroyed before the destination it writes into is closed.
    if (w.lines != nullptr) w.destroy(w.lines);
    if (w.dest != nullptr) IS40_CloseDest(w.dest);
    // Cleared again, so a second close does nothing.
    w = PageWriter{};
}
