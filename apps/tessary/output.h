// Where and how the replayed picture is written. Every decision about output
// formats lives here: the format follows the file name's extension, is
// checked before painting starts, and the writer is chosen in one place
// (WritePicture): 8-bit picture files through the engine's writers, 16-bit
// PNG and PNG on standard output by the host's own PNG writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "png_io.h"

namespace tessary_host {

enum class PictureFormat { Png, Jpeg, Tiff, WebP, Unknown };

struct OutputPlan {
    std::string path;       // as given; "-" for standard output
    bool toStdout = false;  // "-": PNG on standard output
    PictureFormat format = PictureFormat::Unknown;
    int depth = 8;  // bits per channel: 8, or 16 (PNG only)
};

// The format a file name asks for, from its extension (case-insensitive).
PictureFormat FormatFromPath(const std::string &path);
const char *FormatName(PictureFormat f);

// Decides the output before any painting: the format this host can write,
// the depth it allows, and for a file that its folder exists and takes new
// files. False with a message in plain words otherwise; `usage` tells whether
// the fault is in the command line (an extension or depth that cannot be
// written) rather than in the file system.
bool PlanOutput(const std::string &path, int depth, OutputPlan &plan, std::string &why, bool &usage);

// Writes the flattened RGBA64 picture as the plan says. A file is written
// under a temporary name in the same folder and renamed when complete, so an
// interrupted or failed write never leaves a partial picture under the real
// name. `progress` (may be empty) gets the fraction written.
bool WritePicture(const OutputPlan &plan, FILE *stdoutFile, const Image16 &picture,
                  const std::function<void(double)> &progress, std::string &why);

}  // namespace tessary_host
