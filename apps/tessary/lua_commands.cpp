/*
 * Implements the filter and paint commands. Both parse their arguments with ParseOptions, load
 * IN.png into the current layer of a fresh canvas and run the Lua script through the engine.
 * filter then reads the layer back and writes it as a PNG. paint points the engine's start
 * directory at a private temporary folder so that the script's recorder writes a paint script
 * there. It then parses that script, removes the folder and replays the script with the brush
 * presets on a blank canvas of the photo's size. Each failure maps to one of the exit statuses in
 * cli.h.
 */
#include "lua_commands.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "engine_calls.h"
#include "engine_calls_lua.h"
#include "paint_script.h"
#include "png_io.h"
#include "presets.h"
#include "replay.h"

namespace tessary_host {

const char kLuaCommandsUsage[] =
    "    tessary filter IN.png OUT.png --script FILE.lua [--slider N=V ...]\n"
    "                   [--variant N] [--style N=V ...] [--flag N ...]\n"
    "        Runs the Lua filter FILE.lua over the picture IN.png and writes the\n"
    "        filtered picture. --slider N=V sets slider N (1 to 6) to V (the\n"
    "        script sees V x 0.001, so 0 to 1000 gives 0 to 1); --style N=V sets\n"
    "        style N (1 or 2), --flag N switches flag N (1 to 6) on, --variant\n"
    "        sets the variant number. examples/lua/ holds sample filters.\n"
    "    tessary paint IN.png OUT.png --script FILE.lua [--slider N=V ...]\n"
    "                   [--seed N] [--background COLOR] [--brushes FILE]\n"
    "                   [--keep-script FILE.srp] [--time] [--quiet]\n"
    "        Runs the Lua filter FILE.lua over IN.png to record a paint script,\n"
    "        then replays that script on a blank canvas of the picture's size and\n"
    "        writes the painting (examples/lua/painter.lua paints a photo).\n"
    "        --keep-script saves the recorded paint script; --time prints the\n"
    "        time spent recording and painting.\n";

namespace {

using Clock = std::chrono::steady_clock;

// Always returns kExitUsage, so callers can write `return Usage(...)`.
int Usage(FILE *err, const std::string &message) {
    fprintf(err, "tessary: %s\nTry 'tessary --help' for more information.\n", message.c_str());
    return kExitUsage;
}

// Parses "N=V" with N in 1..maxIndex and V a 32-bit whole number.
bool ParseIndexed(const std::string &text, int maxIndex, int &index, int32_t &value) {
    long n = 0;
    long long v = 0;
    char extra = 0;
    // sscanf returns 2 only when nothing follows the value, because any trailing character fills
    // extra and makes the count 3. For example, "3=500" gives index 3 and value 500, while
    // "3=500x" is refused.
    if (sscanf(text.c_str(), "%ld=%lld%c", &n, &v, &extra) != 2) return false;
    // The value is range-checked as a long long before it is narrowed to int32_t. An N outside
    // 1..maxIndex, such as "7=1" for sliders, is refused.
    if (n < 1 || n > maxIndex || v < INT32_MIN || v > INT32_MAX) return false;
    index = static_cast<int>(n);
    value = static_cast<int32_t>(v);
    return true;
}

struct LuaOptions {
    std::string input, output, script;
    engine::LuaFilterArgs args;
    // paint only
    std::string brushes = DefaultBrushesFile();
    std::string keepScript;
    // Only the seed and background are set while parsing; PaintCommand fills in the width and
    // height.
    ReplayOptions replay;
    bool timing = false, quiet = false;
};

// Parses the arguments of filter (paint = false) or paint. Returns -1 when
// they are fine, else the exit status of a usage error already reported.
int ParseOptions(int argc, const char *const *argv, bool paint, LuaOptions &o, FILE *err) {
    std::vector<std::string> files;
    // argv[0] and argv[1] are skipped; options and file names start at index 2.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        // Consumes the next argument and advances i. It returns false when none is left, so an
        // option given last without its value is a usage error.
        auto value = [&]() {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        int index = 0;
        int32_t number = 0;
        if (a == "--script") {
            if (!value()) return Usage(err, "--script needs a Lua file");
            o.script = v;
        } else if (a == "--slider") {
            if (!value() || !ParseIndexed(v, 6, index, number))
                return Usage(err,
                             "--slider needs N=V with N from 1 to 6 and V a whole number (0 to 1000 gives 0 to 1)");
            // N from 1 to 6 maps to slots 0 to 5. Repeating --slider with the same N keeps the
            // last value.
            o.args.slider[index - 1] = number;
        } else if (a == "--style") {
            if (!value() || !ParseIndexed(v, 2, index, number))
                return Usage(err, "--style needs N=V with N 1 or 2 and V a whole number");
            o.args.style[index - 1] = number;
        } else if (a == "--flag") {
            long n = 0;
            char extra = 0;
            // The same trailing-character check applies as in ParseIndexed. "--flag 3" sets
            // flag[2] to 1; flags can only be switched on.
            if (!value() || sscanf(v.c_str(), "%ld%c", &n, &extra) != 1 || n < 1 || n > 6)
                return Usage(err, "--flag needs a flag number from 1 to 6");
            o.args.flag[n - 1] = 1;
        } else if (a == "--variant") {
            long long n = 0;
            char extra = 0;
            if (!value() || sscanf(v.c_str(), "%lld%c", &n, &extra) != 1 || n < INT32_MIN || n > INT32_MAX)
                return Usage(err, "--variant needs a whole number");
            o.args.variant = static_cast<int32_t>(n);
        } else if (paint && a == "--seed") {
            long long s = 0;
            char extra = 0;
            // Both signed and unsigned 32-bit forms are accepted. The value goes through uint32_t,
            // so 4294967295 becomes -1 as an int32_t, the same as passing -1.
            if (!value() || sscanf(v.c_str(), "%lld%c", &s, &extra) != 1 || s < -2147483648LL || s > 4294967295LL)
                return Usage(err, "--seed needs a whole number that fits 32 bits");
            o.replay.hasSeed = true;
            o.replay.seed = static_cast<int32_t>(static_cast<uint32_t>(s));
        } else if (paint && a == "--background") {
            if (!value() || !ParseColor(v, o.replay.background))
                return Usage(err, "--background needs a colour (#rrggbb, r,g,b or a colour name)");
            o.replay.hasBackgroundColor = true;
        } else if (paint && a == "--brushes") {
            if (!value()) return Usage(err, "--brushes needs a file name");
            o.brushes = v;
        } else if (paint && a == "--keep-script") {
            if (!value()) return Usage(err, "--keep-script needs a file name");
            o.keepScript = v;
        } else if (paint && a == "--time") {
            o.timing = true;
        } else if (paint && (a == "--quiet" || a == "-q")) {
            o.quiet = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage(err, "unknown option '" + a + "'");
        } else {
            files.push_back(a);
        }
    }
    const char *cmd = paint ? "paint" : "filter";
    // Exactly two file names are needed, taken as IN then OUT.
    if (files.size() != 2)
        return Usage(err, std::string(cmd) + " needs an input and an output picture (IN.png OUT.png)");
    if (o.script.empty()) return Usage(err, std::string(cmd) + " needs a Lua script (--script FILE.lua)");
    o.input = files[0];
    o.output = files[1];
    return -1;
}

std::vector<uint16_t> Widen(const Image8 &img) {
    std::vector<uint16_t> wide(img.rgba.size());
    // Each 8-bit channel moves to the high byte, so 255 becomes 65280 rather than 65535.
    for (size_t i = 0; i < img.rgba.size(); ++i) wide[i] = static_cast<uint16_t>(img.rgba[i] << 8);
    return wide;
}

// A canvas the size of the picture with the picture in the current layer.
bool CanvasFromPicture(const LuaOptions &o, Image8 &picture, FILE *err) {
    std::string why;
    if (!ReadPng(o.input, picture, why)) {
        fprintf(err, "tessary: %s: %s\n", o.input.c_str(), why.c_str());
        return false;
    }
    // A picture wider or taller than 10000 pixels is refused before any canvas is made.
    if (picture.width > 10000 || picture.height > 10000) {
        fprintf(err, "tessary: %s: the picture is larger than 10000 x 10000\n", o.input.c_str());
        return false;
    }
    // The Lua commands always use a brush limit of 64 and seed 0 for this canvas.
    if (!engine::CreateCanvas(picture.width, picture.height, 64, 0)) {
        fprintf(err, "tessary: cannot make a %d x %d canvas: %s\n", picture.width, picture.height,
                engine::LastError().c_str());
        // A partly made canvas is deleted before returning.
        engine::DeleteCanvas();
        return false;
    }
    // Slot 2 is the current layer after CreateCanvas, which is the layer the filter and
    // GetLayerRgba32 work on.
    engine::SetLayerPixels(2, Widen(picture).data());
    return true;
}

// Runs the filter; false when the script failed (its message is on stderr).
bool RunScript(const LuaOptions &o, FILE *err) {
    // Checked before the engine runs so that an unreadable script gets its own errno message.
    if (access(o.script.c_str(), R_OK) != 0) {
        fprintf(err, "tessary: %s: cannot read the Lua script: %s\n", o.script.c_str(), strerror(errno));
        return false;
    }
    const std::string boxes = engine::RunLuaFilter(o.script, o.args);
    // The run counts as failed only when some message box contains "Lua Script Error: "; other
    // boxes do not affect the result.
    return boxes.find("Lua Script Error: ") == std::string::npos;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int FilterCommand(int argc, const char *const *argv, FILE *err) {
    LuaOptions o;
    const int usage = ParseOptions(argc, argv, false, o, err);
    // -1 means carry on; any other value is the status of a usage error already printed.
    if (usage >= 0) return usage;
    Image8 picture;
    if (!CanvasFromPicture(o, picture, err)) return kExitFailure;
    const bool ok = RunScript(o, err);
    // The layer is read back before DeleteCanvas frees it. picture keeps the input's width and
    // height, which match the layer.
    picture.rgba = engine::GetLayerRgba32(2, picture.width, picture.height);
    engine::DeleteCanvas();
    // The script result is checked only after the canvas is freed, so neither exit path leaves it
    // allocated.
    if (!ok) return kExitScript;
    std::string why;
    if (!WritePng(o.output, picture, why)) {
        fprintf(err, "tessary: %s: %s\n", o.output.c_str(), why.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

int PaintCommand(int argc, const char *const *argv, FILE *err) {
    LuaOptions o;
    const int usage = ParseOptions(argc, argv, true, o, err);
    if (usage >= 0) return usage;
    PresetTable presets;
    std::string why;
    // Any failure to load the preset file exits with kExitScript before a temporary folder or
    // canvas exists.
    if (!LoadPresets(o.brushes, presets, why)) {
        fprintf(err, "tessary: %s\n", why.c_str());
        return kExitScript;
    }

    // The recorder writes scripts/luapaint.srp under the start directory: a
    // private temporary one.
    char dirTemplate[] = "/tmp/tessary-paint-XXXXXX";
    // mkdtemp rewrites the XXXXXX in dirTemplate in place, so dir points into that local array.
    const char *dir = mkdtemp(dirTemplate);
    if (dir == nullptr || mkdir((std::string(dir) + "/scripts").c_str(), 0700) != 0) {
        fprintf(err, "tessary: cannot make a temporary folder: %s\n", strerror(errno));
        return kExitFailure;
    }
    const std::string recorded = std::string(dir) + "/scripts/luapaint.srp";
    // Removes the recorded file and both folders. Every exit after the folders exist calls it
    // before returning.
    auto cleanUp = [&]() {
        remove(recorded.c_str());
        rmdir((std::string(dir) + "/scripts").c_str());
        rmdir(dir);
    };

    // This timer covers reading the picture, running the script and parsing.
    const Clock::time_point start = Clock::now();
    Image8 photo;
    if (!CanvasFromPicture(o, photo, err)) {
        cleanUp();
        return kExitFailure;
    }
    // The start directory is set only for the script run and cleared right after it.
    engine::SetStartDir(std::string(dir) + "/");
    const bool ok = RunScript(o, err);
    engine::SetStartDir("");
    // Only the photo's width and height are used from here on; its canvas is freed before replay.
    engine::DeleteCanvas();
    const double recordSeconds = Seconds(start);
    if (!ok) {
        cleanUp();
        return kExitScript;
    }

    PaintScript script;
    Diagnostic diag;
    // The script is parsed, and copied for --keep-script, before cleanUp removes the recorded
    // file.
    const bool parsed = LoadPaintScript(recorded, script, diag);
    if (!o.keepScript.empty()) {
        std::ifstream in(recorded, std::ios::binary);
        std::ofstream out(o.keepScript, std::ios::binary);
        out << in.rdbuf();
        // A failed copy only prints a message; painting still goes on.
        if (!out) fprintf(err, "tessary: %s: cannot write the paint script\n", o.keepScript.c_str());
    }
    cleanUp();
    if (!parsed) {
        // A negative diagnostic line, or no recorded file at all, is reported as nothing having
        // been recorded; otherwise the parse error and its line are printed.
        if (diag.line < 0 || access(recorded.c_str(), F_OK) != 0)
            fprintf(err, "tessary: %s recorded no paint script (it must call paint_open)\n", o.script.c_str());
        else
            fprintf(err, "tessary: the recorded paint script, line %d: %s\n", diag.line, diag.message.c_str());
        return kExitScript;
    }

    // The replay takes the seed and background from the command line and the photo's size.
    ReplayOptions options = o.replay;
    options.width = photo.width;
    options.height = photo.height;
    ReplaySink sink;
    sink.warn = [&](int line, const std::string &message) {
        // --quiet silences every warning, both those from parsing and those from replay.
        if (o.quiet) return;
        if (line > 0)
            fprintf(err, "tessary: recorded script:%d: warning: %s\n", line, message.c_str());
        else
            fprintf(err, "tessary: recorded script: warning: %s\n", message.c_str());
    };
    // Parse warnings pass through the same sink before replay, so --quiet covers them too.
    for (const Diagnostic &d : script.warnings) sink.warn(d.line, d.message);
    Image8 painting;
    ReplayStats stats;
    if (!Replay(script, presets, options, sink, painting, stats, why)) {
        fprintf(err, "tessary: %s\n", why.c_str());
        return kExitFailure;
    }
    // Seconds(start) here spans recording, parsing and replay; the painting time comes from stats.
    if (o.timing)
        fprintf(err,
                "tessary: painted %s (%d x %d) in %.2f s: %.2f s recording %ld commands, %.2f s painting %ld strokes "
                "of %ld dabs\n",
                o.input.c_str(), photo.width, photo.height, Seconds(start), recordSeconds, stats.commands,
                stats.seconds, stats.strokes, stats.dabs);
    if (!WritePng(o.output, painting, why)) {
        fprintf(err, "tessary: %s: %s\n", o.output.c_str(), why.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tessary_host
