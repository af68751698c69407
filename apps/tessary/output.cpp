/*
 * Plans and carries out the writing of a finished picture. PlanOutput runs before painting. It
 * maps the name's extension to a format, checks the depth, asks picture_files whether the name is
 * writable, and checks the folder and any existing target. It sets `usage` to tell command-line
 * mistakes from filesystem problems. WritePicture then follows the plan: PNG rows go to the given
 * stream for "-", 8-bit files go to the engine writers, and 16-bit PNG goes to a temporary file
 * beside the target that is renamed over it when complete. That temporary file is unlinked on
 * failure or on SIGINT or SIGTERM.
 */
#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "picture_files.h"

namespace tessary_host {

namespace {

// The output formats by extension. PNG is written by the host itself when it
// goes to standard output or has 16 bits per channel; every other picture file
// goes through the engine's writers (picture_files.cpp). Names the engine
// cannot write are refused before painting.
const struct {
    // Matched against the lower-cased extension. jpg/jpeg and tif/tiff share a format, and
    // FormatName returns the name of the first matching entry.
    const char *extension;
    PictureFormat format;
    const char *name;
} kFormats[] = {
    {"png", PictureFormat::Png, "PNG"},   {"jpg", PictureFormat::Jpeg, "JPEG"},  {"jpeg", PictureFormat::Jpeg, "JPEG"},
    {"tif", PictureFormat::Tiff, "TIFF"}, {"tiff", PictureFormat::Tiff, "TIFF"}, {"webp", PictureFormat::WebP, "WebP"},
};

// Only used in messages; the actual writability test is CanWritePictureFile.
const char kWritable[] = ".png, .jpg, .tif, .tga, .bmp, .gif, .pcx, .psd, .emf or .wmf";

std::string Lower(std::string s) {
    // Only ASCII A to Z are changed.
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Folder(const std::string &path) {
    // "out.png" gives ".", "/out.png" gives "/", and "a/b/out.png" gives "a/b".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The temporary file being written, removed if the program is interrupted.
char g_partial[4096];

// A signal handler that removes the partial file, restores the default action and raises the
// signal again, so the process still ends by that signal.
void RemovePartial(int sig) {
    if (g_partial[0] != '\0') unlink(g_partial);
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

PictureFormat FormatFromPath(const std::string &path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "a.d/out" is Unknown. "OUT.PNG" still
    // maps to PNG after Lower.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureFormat::Unknown;
    const std::string ext = Lower(path.substr(dot + 1));
    for (const auto &f : kFormats)
        if (ext == f.extension) return f.format;
    return PictureFormat::Unknown;
}

const char *FormatName(PictureFormat format) {
    for (const auto &f : kFormats)
        if (f.format == format) return f.name;
    return "unknown";
}

bool PlanOutput(const std::string &path, int depth, OutputPlan &plan, std::string &why, bool &usage) {
    // usage stays true for every failure before the filesystem checks and becomes false after
    // them.
    usage = true;
    plan = OutputPlan{};
    plan.path = path;
    plan.depth = depth;
    plan.toStdout = path == "-";
    // "-" is always written as PNG.
    plan.format = plan.toStdout ? PictureFormat::Png : FormatFromPath(path);
    if (depth != 8 && depth != 16) {
        why = "--depth must be 8 or 16";
        return false;
    }
    // The writability check comes before the depth check, so a bad name is reported first.
    // Standard output skips it.
    if (!plan.toStdout && !CanWritePictureFile(path)) {
        if (plan.format != PictureFormat::Unknown)
            why = std::string("this build cannot write ") + FormatName(plan.format) +
                  " pictures under this name; end it in " + kWritable;
        else
            why = std::string("cannot tell the picture format from the name; end it in ") + kWritable;
        return false;
    }
    if (depth == 16 && plan.format != PictureFormat::Png) {
        why = "--depth 16 is for PNG pictures only";
        return false;
    }
    // Standard output needs no filesystem checks.
    if (plan.toStdout) return true;
    usage = false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        why = "is a folder, not a file name";
        return false;
    }
    const std::string folder = Folder(path);
    if (stat(folder.c_str(), &st) != 0) {
        why = "the folder " + folder + " does not exist";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = folder + " is not a folder";
        return false;
    }
    // Creating a file needs both write and search permission on the folder.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        why = "cannot create files in " + folder + ": " + strerror(errno);
        return false;
    }
    // An existing target must be writable; a missing target passes.
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) {
        why = std::string("cannot replace it: ") + strerror(errno);
        return false;
    }
    return true;
}

bool WritePicture(const OutputPlan &plan, FILE *stdoutFile, const Image16 &picture,
                  const std::function<void(double)> &progress, std::string &why) {
    if (plan.toStdout) return WritePngRows(stdoutFile, picture, plan.depth, progress, why);
    if (plan.depth == 8) {
        // The engine's writers take 8-bit pictures and write under a
        // temporary name themselves.
        const bool ok = WritePictureFile(plan.path, Narrow(picture), 72, why);
        // Progress is reported only once, as 1.0, after the whole write.
        if (progress) progress(1.0);
        return ok;
    }

    // A temporary name beside the target, renamed into place when complete.
    std::string temp = plan.path + ".partial-XXXXXX";
    // mkstemp fills in the XXXXXX of temp in place and opens a new file with mode 0600.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        why = std::string("cannot create it: ") + strerror(errno);
        return false;
    }
    // Sets the file to 0666 minus the umask, as a normally created file would be. The umask is
    // read by setting it to 0 and restoring it at once.
    fchmod(
        fd, 0666 & ~[] {
            const mode_t m = umask(0);
            umask(m);
            return m;
        }());
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        why = std::string("cannot create it: ") + strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // The name is stored before the handlers are installed, so a signal during the write finds it.
    snprintf(g_partial, sizeof g_partial, "%s", temp.c_str());
    auto oldInt = signal(SIGINT, RemovePartial);
    auto oldTerm = signal(SIGTERM, RemovePartial);
    bool ok = WritePngRows(f, picture, plan.depth, progress, why);
    // fclose flushes buffered data, so a write error may only appear here. An earlier error
    // message is kept.
    if (fclose(f) != 0 && ok) {
        why = std::string("writing failed: ") + strerror(errno);
        ok = false;
    }
    // rename runs only after a complete write, so the target is either replaced whole or left
    // untouched.
    if (ok && rename(temp.c_str(), plan.path.c_str()) != 0) {
        why = std::string("cannot put the picture in place: ") + strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temp.c_str());
    // The name is cleared before the old handlers return, so a late signal cannot unlink a renamed
    // or already removed path.
    g_partial[0] = '\0';
    signal(SIGINT, oldInt);
    signal(SIGTERM, oldTerm);
    return ok;
}

}  // namespace tessary_host
