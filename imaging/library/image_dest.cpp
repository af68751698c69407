// Destinations: a temporary file beside the target, moved onto the target
// only after a complete write, so a failed write never leaves a truncated
// file under the target name. Also the shared line-writer record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/library/dest_types.h"
#include "imaging/library/imaging_library.h"

namespace {

// Returns a malloc'd copy of text, NUL included, with extra more bytes of room after it so a
// suffix can be appended in place; null when allocation fails.
char *CopyText(const char *text, size_t extra) {
    const size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + extra + 1));
    if (copy != nullptr) std::memcpy(copy, text, n + 1);
    return copy;
}

// Permissions a newly created file would get (0666 less the umask).
mode_t NewFileMode() {
    // umask can only be read by setting it, so the mask is set to 0 and the old value put straight
    // back.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// flags is ignored. Success needs the path copy, the suffixed temporary name and an open stream
// all to succeed; every failure frees what was built so far.
HISDEST IS3OpenFileDest(const char *path, int32_t /*flags*/) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    ISDest *dest = static_cast<ISDest *>(std::calloc(1, sizeof(ISDest)));
    if (dest == nullptr) return nullptr;
    static const char kSuffix[] = ".tsytmpXXXXXX";
    dest->path = CopyText(path, 0);
    // sizeof kSuffix counts the suffix's NUL, so this buffer has room for the path, the suffix and
    // a spare byte.
    dest->tempPath = CopyText(path, sizeof kSuffix);
    if (dest->path == nullptr || dest->tempPath == nullptr) {
        std::free(dest->path);
        std::free(dest->tempPath);
        std::free(dest);
        return nullptr;
    }
    std::strcat(dest->tempPath, kSuffix);
    // mkostemp replaces the trailing XXXXXX in place and creates the file with mode 0600, so the
    // next line widens it to the mode a plain new file would have.
    const int fd = mkostemp(dest->tempPath, O_CLOEXEC);
    if (fd >= 0) {
        fchmod(fd, NewFileMode());
        dest->file = fdopen(fd, "w+b");
        if (dest->file == nullptr) {
            close(fd);
            unlink(dest->tempPath);
        }
    }
    // dest->file is still null from calloc when mkostemp failed, so one check covers both
    // failures.
    if (dest->file == nullptr) {
        std::free(dest->path);
        std::free(dest->tempPath);
        std::free(dest);
        return nullptr;
    }
    return dest;
}

// The rename needs three things: the writer marked the image complete, no write failed, and fclose
// flushed without error. Otherwise the temporary file is unlinked and the target path is not
// touched.
int32_t IS3CloseDest(HISDEST dest) {
    if (dest == nullptr) return 0;
    bool ok = dest->complete != 0 && dest->failed == 0;
    if (std::fclose(dest->file) != 0) ok = false;
    if (ok && std::rename(dest->tempPath, dest->path) != 0) ok = false;
    if (!ok) unlink(dest->tempPath);
    std::free(dest->path);
    std::free(dest->tempPath);
    std::free(dest);
    return ok ? 1 : 0;
}

HISDEST IS40_OpenFileDest(const char *path, int32_t flags) { return IS3OpenFileDest(path, flags); }
int32_t IS40_CloseDest(HISDEST dest) { return IS3CloseDest(dest); }

// The failed flag is sticky: after one short write, every later write on this destination returns
// 0 without writing. A zero-size write succeeds without calling fwrite.
int32_t DestWrite(ISDest *dest, const void *data, size_t size) {
    if (dest == nullptr || dest->failed) return 0;
    if (size > 0 && std::fwrite(data, 1, size, dest->file) != size) {
        dest->failed = 1;
        return 0;
    }
    return 1;
}

ISLineWriter *NewLineWriter(int32_t kind, ISDest *dest, int32_t width, int32_t height, int32_t bytesPerPixel,
                            size_t fileRowBytes) {
    // fileRowBytes 0 is allowed and leaves row null, for writers that need no row buffer.
    if (dest == nullptr || width <= 0 || height <= 0 || fileRowBytes > 0x7FFFFFFFu) return nullptr;
    ISLineWriter *w = static_cast<ISLineWriter *>(std::calloc(1, sizeof(ISLineWriter)));
    if (w == nullptr) return nullptr;
    w->kind = kind;
    w->dest = dest;
    w->width = width;
    w->height = height;
    w->bytesPerPixel = bytesPerPixel;
    if (fileRowBytes > 0) {
        w->row = static_cast<uint8_t *>(std::calloc(1, fileRowBytes));
        if (w->row == nullptr) {
            std::free(w);
            return nullptr;
        }
    }
    return w;
}

void FreeLineWriter(ISLineWriter *writer) {
    if (writer == nullptr) return;
    std::free(writer->row);
    std::free(writer);
}

// Always ends with destroy, even after next fails on a row, so the writer is freed either way.
// destroy's result is returned. bottomUp walks y from h - 1 down; for h 3 the rows go 2, 1, 0.
int32_t WriteAllLines(ISLineWriter *writer, const uint8_t *data, size_t stride, bool bottomUp,
                      int32_t (*next)(ISLineWriter *, const uint8_t *), int32_t (*destroy)(ISLineWriter *)) {
    if (writer == nullptr) return 0;
    const int32_t h = writer->height;
    for (int32_t i = 0; i < h; ++i) {
        const int32_t y = bottomUp ? h - 1 - i : i;
        if (!next(writer, data + size_t(y) * stride)) break;
    }
    return destroy(writer);
}
