/*
 * Runs the tessary command line. RunCli dispatches on the first word to help, version, replay,
 * presets or the Lua filter and paint commands. Replay and presets share ParseArgs, which fills an
 * Args record, and LoadPresetTable. Replay then checks the output plan, background and script
 * before any painting. Painting goes through a ReplaySink whose warning, progress and phase
 * callbacks share one Progress line on standard error, after which the picture is written. Every
 * failure prints a "tessary:" message to err and returns one of the kExit codes.
 */
#include "cli.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lua_commands.h"
#include "output.h"
#include "paint_script.h"
#include "png_io.h"
#include "presets.h"
#include "replay.h"

namespace tessary_host {

namespace {

// The help text printed by --help and by the help command. The top-level help also appends the Lua
// command text after it.
const char kUsage[] =
    "NAME\n"
    "    tessary - replay paint scripts with the tessary painting engine\n"
    "\n"
    "SYNOPSIS\n"
    "    tessary replay SCRIPT [-o OUT.png] [options]\n"
    "    tessary presets [--brushes FILE]\n"
    "    tessary filter ... | tessary paint ...   (see LUA COMMANDS below)\n"
    "    tessary help | --help | -h\n"
    "    tessary --version | -V\n"
    "\n"
    "DESCRIPTION\n"
    "    replay reads the paint script SCRIPT (the line-based format Lua filters\n"
    "    record: a header, then one keyword line per command followed by one line\n"
    "    per argument, ending with ScriptEnd), paints it on a new canvas with the\n"
    "    engine's brushes and writes the flattened picture. SCRIPT '-' reads the\n"
    "    script from standard input. docs/paint-scripts.md defines every command.\n"
    "\n"
    "    Commands whose engine side this host does not offer yet (Flood Fill,\n"
    "    Rectangle, the buffer commands, ...) are reported with their\n"
    "    line and skipped; the replay goes on.\n"
    "\n"
    "    presets lists the brush presets a script selects with SelectBrush.\n"
    "\n"
    "OPTIONS\n"
    "    Options take their value as the next word or after '=' (--size=640x400);\n"
    "    -o also takes it joined (-oOUT.png). '--' ends the options.\n"
    "\n"
    "    -o, --output OUT.png\n"
    "        The picture to write (required). The format follows the extension,\n"
    "        in any case: .png, .jpg, .tif, .tga, .bmp, .gif, .pcx, .psd, .emf,\n"
    "        .wmf (the engine's writers); other names are refused before\n"
    "        painting. '-' writes a PNG picture to standard output. The folder is\n"
    "        checked before painting; the file is written under a temporary name\n"
    "        and renamed when complete.\n"
    "    --depth 8|16\n"
    "        Bits per channel of a PNG picture. Default: 8.\n"
    "    --size WxH\n"
    "        Canvas size, 1 to 10000 each way. Default: the script's host header\n"
    "        (see docs/paint-scripts.md), else the background image's size, else\n"
    "        800x600.\n"
    "    --background COLOR|IMAGE\n"
    "        The background layer: a colour (#rrggbb, r,g,b or one of white,\n"
    "        black, grey, gray, red, green, blue, sky, paper, in any case) or a PNG\n"
    "        image laid at the top left over white. Default: the script's host\n"
    "        header, else white.\n"
    "    --seed N\n"
    "        Random seed for grain and colour variation, overriding the script's\n"
    "        RandomSeed.\n"
    "    --brushes FILE\n"
    "        Brush preset table. Default: share/tessary/brushes.txt beside an\n"
    "        installed program, else data/brushes.txt of the source tree.\n"
    "    --threads N\n"
    "        Worker threads for the engine's parallel loops (large dabs and\n"
    "        blend-buffer mixes), 1 to 256. The picture is identical for every N.\n"
    "        Default: the OpenMP default (OMP_NUM_THREADS, else one per core).\n"
    "        On a busy machine --threads 1 is often faster.\n"
    "    --time[=json]\n"
    "        Print the counts, the time of each phase (set-up, painting,\n"
    "        flattening, writing), the peak memory and a hash of the picture to\n"
    "        standard error; with =json as one JSON line.\n"
    "    -q, --quiet\n"
    "        Do not print warnings or progress.\n"
    "    --verbose\n"
    "        Name each phase as it starts and print every warning (normally a\n"
    "        warning repeated for one command is shown three times).\n"
    "    -h, --help\n"
    "        Show this text.\n"
    "\n"
    "    A progress indicator appears on standard error when a replay takes more\n"
    "    than a second and standard error is a terminal; it moves inside long\n"
    "    strokes and while the picture is written.\n"
    "\n"
    "EXIT STATUS\n"
    "    0  the picture was written\n"
    "    1  painting or writing the picture failed, or the output folder is\n"
    "       missing or not writable\n"
    "    2  the command line is wrong (also: an unknown colour, an output\n"
    "       format this build cannot write)\n"
    "    3  the script or the preset table is malformed (the message names the\n"
    "       line)\n"
    "    4  an input file (script, preset table, background image) cannot be\n"
    "       read\n"
    "\n"
    "EXAMPLES\n"
    "    tessary replay examples/landscape.srp -o out/demo.png\n"
    "    tessary replay - --size 320x200 --background sky -o - < a.srp > a.png\n";

// Percentage on stderr, shown only after the first second and only on a
// terminal.
struct Progress {
    // The stream the indicator and the trailing newline go to.
    FILE *err;
    // Set at construction. When false, Update prints nothing and so shown stays -1.
    bool enabled;
    // Taken once when the object is built and never reset. Only the first display of the whole run
    // waits the one-second delay.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // The last percentage printed, or -1 when no indicator line is open on the terminal.
    int shown = -1;
    // The label printed before the percentage; Phase replaces it.
    std::string what = "replaying";

    void Update(double fraction) {
        if (!enabled) return;
        // Truncates toward zero, so 0.999 shows 99 and only a fraction of exactly 1.0 shows 100.
        const int pct = static_cast<int>(fraction * 100);
        // Repeating the same percentage is skipped, so the line is rewritten at most about 101
        // times per phase.
        if (pct == shown) return;
        // With nothing shown yet, updates in the first second are dropped. After a Finish later in
        // the run, this check passes at once because start is not reset.
        if (shown < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
        shown = pct;
        // The leading carriage return overwrites the previous percentage in place instead of
        // starting a new line.
        fprintf(err, "\rtessary: %s... %3d%%", what.c_str(), pct);
        fflush(err);
    }
    // Closes any open indicator line before switching the label, so the new phase starts on a
    // fresh line.
    void Phase(const std::string &name) {
        Finish();
        what = name;
    }
    // Ends the open indicator line with a newline, if one was printed, so that following messages
    // do not share it.
    void Finish() {
        if (shown >= 0) fprintf(err, "\n");
        shown = -1;
    }
};

// Prints the message and the help hint, then returns the usage exit code, so callers can write
// return UsageError(...).
int UsageError(FILE *err, const std::string &message) {
    fprintf(err, "tessary: %s\nTry 'tessary --help' for more information.\n", message.c_str());
    return kExitUsage;
}

// Reads the process's peak resident size and divides it by 1024 with integer division, so any
// remainder is dropped.
long PeakMemoryMb() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Options of the replay and presets commands.
struct Args {
    // The preset table path starts at DefaultBrushesFile() and is replaced only by --brushes.
    std::string script, output, brushes = DefaultBrushesFile();
    std::string background;
    // Kept apart from background so that ParseArgs records only that the option was given. Replay
    // later decides whether the value is a colour or an image.
    bool hasBackground = false;
    // Receives --size, --seed, --threads and, in Replay, the background and warning settings.
    ReplayOptions options;
    int depth = 8;
    // help short-circuits both commands. Replay and Presets print the usage text as soon as it is
    // set and ignore the other options.
    bool timing = false, json = false, quiet = false, verbose = false, help = false;
};

// Parses the words after the command. Returns kExitOk or a usage error.
int ParseArgs(int argc, const char *const *argv, bool replay, Args &a, FILE *err) {
    // Once "--" has been seen, every later word is taken as a file name, even if it begins with
    // '-'.
    bool optionsEnded = false;
    // Starts at 2 because argv[0] is the program and argv[1] the command word.
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" and an empty word count as file names, not options, so "-" can name standard
        // input.
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
            if (!replay) return UsageError(err, "'presets' takes no file name ('" + Printable(word) + "')");
            if (!a.script.empty())
                return UsageError(
                    err, "more than one script given ('" + Printable(a.script) + "', '" + Printable(word) + "')");
            // A second file name is refused, so the script is set at most once. Options instead
            // overwrite, so the last --output given wins.
            a.script = word;
            continue;
        }
        // The option's name and its value: "--name=value", "--name value",
        // "-oFILE", "-o FILE".
        std::string name = word, inlineValue;
        bool hasInline = false;
        // Only double-dash words split at '='. For example, --size=640x400 gives name "--size" and
        // value "640x400", and a value may itself contain further '=' signs.
        if (word.compare(0, 2, "--") == 0) {
            const size_t eq = word.find('=');
            if (eq != std::string::npos) name = word.substr(0, eq), inlineValue = word.substr(eq + 1), hasInline = true;
        } else if (word.size() > 2 && word[1] == 'o') {
            name = "-o", inlineValue = word.substr(2), hasInline = true;
        }
        // Takes the inline value if there was one; otherwise it consumes the next word by
        // advancing i. It fails only when the option is the last word.
        auto value = [&](std::string &v) {
            if (hasInline) {
                v = inlineValue;
                return true;
            }
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        // Switches reject an inline value. A separate next word is never consumed, so "-q
        // file.srp" still takes file.srp as the script.
        auto flag = [&]() {
            if (hasInline) return false;  // a switch takes no value
            return true;
        };
        std::string v;
        // --help is accepted for both commands and does not check for an inline value.
        if (name == "-h" || name == "--help") {
            a.help = true;
        } else if (name == "--brushes") {
            if (!value(a.brushes) || a.brushes.empty()) return UsageError(err, "--brushes needs a file name");
        } else if (name == "-q" || name == "--quiet") {
            if (!flag()) return UsageError(err, "'" + name + "' takes no value");
            a.quiet = true;
        } else if (name == "--verbose") {
            if (!flag()) return UsageError(err, "'--verbose' takes no value");
            a.verbose = true;
        } else if (!replay) {
            return UsageError(err, "unknown option '" + Printable(name) + "' for 'presets'");
        } else if (name == "-o" || name == "--output") {
            if (!value(a.output) || a.output.empty()) return UsageError(err, "option '" + name + "' needs a file name");
        } else if (name == "--size") {
            if (!value(v) || !ParseSize(v, a.options.width, a.options.height))
                return UsageError(err, "--size needs WxH with each side 1 to 10000 (for example 800x600)");
        } else if (name == "--background") {
            if (!value(v) || v.empty()) return UsageError(err, "--background needs a colour or an image file");
            a.background = v;
            a.hasBackground = true;
        } else if (name == "--seed") {
            long long s = 0;
            char extra = 0;
            // "%lld%c" returns 1 only when nothing follows the number, so "12x" is refused. The
            // range allows both signed and unsigned 32-bit spellings.
            if (!value(v) || sscanf(v.c_str(), "%lld%c", &s, &extra) != 1 || s < -2147483648LL || s > 4294967295LL)
                return UsageError(err, "--seed needs a whole number that fits 32 bits");
            a.options.hasSeed = true;
            // Going through uint32_t keeps the bit pattern. For example, 4294967295 becomes -1 and
            // 3000000000 becomes -1294967296.
            a.options.seed = static_cast<int32_t>(static_cast<uint32_t>(s));
        } else if (name == "--depth") {
            if (!value(v) || (v != "8" && v != "16")) return UsageError(err, "--depth must be 8 or 16");
            a.depth = v == "8" ? 8 : 16;
        } else if (name == "--threads") {
            int n = 0;
            char extra = 0;
            // The same trailing-character trick refuses "4x". The count must lie between 1 and 256
            // inclusive.
            if (!value(v) || sscanf(v.c_str(), "%d%c", &n, &extra) != 1 || n < 1 || n > 256)
                return UsageError(err, "--threads needs a whole number from 1 to 256");
            a.options.threads = n;
        } else if (name == "--time") {
            // Only "--time=json" carries a value, because only double-dash words split at '='. So
            // json is true exactly when that inline form was used.
            if (hasInline && inlineValue != "json") return UsageError(err, "--time takes no value or '=json'");
            a.timing = true;
            a.json = hasInline;
        } else {
            return UsageError(err, "unknown option '" + Printable(name) + "'");
        }
    }
    return kExitOk;
}

// Fails with the input exit code if the file cannot be read, and with the script exit code if its
// contents do not parse.
int LoadPresetTable(const Args &a, PresetTable &presets, FILE *err) {
    std::string text, why;
    if (!ReadInputFile(a.brushes, text, why)) {
        fprintf(err, "tessary: %s: cannot read the preset table: %s\n", Printable(a.brushes).c_str(), why.c_str());
        return kExitInput;
    }
    // The directory is everything before the last '/'. "data/brushes.txt" gives "data", a bare
    // "brushes.txt" gives ".", and "/brushes.txt" gives an empty string.
    const size_t slash = a.brushes.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : a.brushes.substr(0, slash);
    if (!ParsePresets(text, dir, presets, why)) {
        fprintf(err, "tessary: %s:%s\n", Printable(a.brushes).c_str(), why.c_str());
        return kExitScript;
    }
    return kExitOk;
}

// Maps each PressureTo value to the text shown in the presets listing.
const char *PressureName(PressureTo p) {
    switch (p) {
        case PressureTo::None:
            return "none";
        case PressureTo::Size:
            return "size";
        case PressureTo::Opacity:
            return "opacity";
        case PressureTo::Both:
            return "size and opacity";
    }
    // Reached only for a value outside the four named cases; the column is then left empty.
    return "";
}

// Lists the preset table as one header line and one row per preset, in table order. Opacity and
// density are printed with a percent sign.
int Presets(int argc, const char *const *argv, FILE *out, FILE *err) {
    Args a;
    if (const int status = ParseArgs(argc, argv, false, a, err); status != kExitOk) return status;
    if (a.help) {
        fputs(kUsage, out);
        return kExitOk;
    }
    PresetTable presets;
    if (const int status = LoadPresetTable(a, presets, err); status != kExitOk) return status;
    fprintf(out, "%4s  %-16s %5s %8s %8s  %s\n", "N", "name", "size", "opacity", "density", "pressure changes");
    for (const Preset &p : presets.presets)
        fprintf(out, "%4d  %-16s %5d %7d%% %7d%%  %s\n", p.number, p.name.c_str(), p.size, p.opacity, p.density,
                PressureName(p.pressure));
    return kExitOk;
}

// The checks run in a fixed order before any painting: arguments, output plan, background, preset
// table, script, and the header's background colour. A bad input therefore fails fast with its own
// exit code and never leaves a half-painted file.
int Replay(int argc, const char *const *argv, FILE *out, FILE *err) {
    Args a;
    if (const int status = ParseArgs(argc, argv, true, a, err); status != kExitOk) return status;
    if (a.help) {
        fputs(kUsage, out);
        return kExitOk;
    }
    if (a.script.empty()) return UsageError(err, "replay needs a script file ('-' for standard input)");
    if (a.output.empty())
        return UsageError(err, "replay needs an output file (-o OUT.png, or -o - for standard output)");
    // Writing to standard output is refused when that stream is a terminal. Redirected or piped
    // output is accepted.
    if (a.output == "-" && isatty(fileno(out)))
        return UsageError(err, "will not write a picture to a terminal; redirect standard output or name a file");

    // Everything that can be checked is checked before painting: the output's
    // format and folder, the background, the presets and the script.
    OutputPlan plan;
    std::string why;
    bool usage = false;
    // PlanOutput sets usage for command-line mistakes such as an unsupported extension, which gets
    // the usage exit. Other failures, such as a missing or unwritable folder, give the general
    // failure exit.
    if (!PlanOutput(a.output, a.depth, plan, why, usage)) {
        if (usage) return UsageError(err, Printable(a.output) + ": " + why);
        fprintf(err, "tessary: %s: %s\n", Printable(a.output).c_str(), why.c_str());
        return kExitFailure;
    }
    if (a.hasBackground) {
        // A value that parses as a colour is always taken as a colour. Only after that fails is it
        // considered as an image path.
        if (ParseColor(a.background, a.options.background)) {
            a.options.hasBackgroundColor = true;
        } else {
            // ParseArgs refused an empty value, so index 0 exists. A '#', a comma, or the absence
            // of both '.' and '/' marks a mistyped colour: "skyy" is a usage error, while "bg.png"
            // or "img/bg" is tried as an image.
            const bool looksLikeColour =
                a.background[0] == '#' || a.background.find(',') != std::string::npos ||
                (a.background.find('.') == std::string::npos && a.background.find('/') == std::string::npos);
            if (looksLikeColour)
                return UsageError(err, "--background '" + Printable(a.background) +
                                           "' is not a colour (#rrggbb, r,g,b with 0..255, or white, black, grey, "
                                           "red, green, blue, sky, paper) nor an image file name");
            // The image is decoded only to prove it can be read. The decoded pixels are dropped,
            // and only the path is kept for the replay.
            Image8 probe;
            if (!ReadPng(a.background, probe, why)) {
                fprintf(err, "tessary: %s: %s\n", Printable(a.background).c_str(), why.c_str());
                return kExitInput;
            }
            a.options.backgroundImage = a.background;
        }
    }
    PresetTable presets;
    if (const int status = LoadPresetTable(a, presets, err); status != kExitOk) return status;
    // Error messages name the script as "standard input" when it was read from "-".
    const std::string shownScript = a.script == "-" ? "standard input" : Printable(a.script);
    PaintScript parsed;
    Diagnostic diag;
    if (!LoadPaintScript(a.script, parsed, diag)) {
        // A negative diagnostic line means the script could not be read at all, and gets the input
        // exit code. A zero line means an error with no line to point at.
        if (diag.line < 0) {
            fprintf(err, "tessary: %s: cannot read the script: %s\n", shownScript.c_str(), diag.message.c_str());
            return kExitInput;
        }
        if (diag.line > 0)
            fprintf(err, "tessary: %s:%d: error: %s\n", shownScript.c_str(), diag.line, diag.message.c_str());
        else
            fprintf(err, "tessary: %s: error: %s\n", shownScript.c_str(), diag.message.c_str());
        return kExitScript;
    }
    uint8_t headerColour[3];
    // The header's background is checked now so that a bad colour fails before painting. The
    // message points at the header line.
    if (!parsed.background.empty() && !ParseColor(parsed.background, headerColour)) {
        fprintf(err, "tessary: %s:%d: error: the host header's background '%s' is not a colour\n", shownScript.c_str(),
                parsed.headerLine, Printable(parsed.background).c_str());
        return kExitScript;
    }

    // The indicator is enabled only when not quiet and standard error is a terminal. When output
    // is piped, no carriage-return lines are mixed into the log.
    Progress progress{err, !a.quiet && isatty(fileno(err)) != 0};
    // Each warning first closes the indicator line, so it starts on its own line. A line of 0 or
    // less prints the warning without a position.
    auto warn = [&](int line, const std::string &message) {
        if (a.quiet) return;
        progress.Finish();
        if (line > 0)
            fprintf(err, "tessary: %s:%d: warning: %s\n", shownScript.c_str(), line, message.c_str());
        else
            fprintf(err, "tessary: %s: warning: %s\n", shownScript.c_str(), message.c_str());
    };
    // Warnings from parsing are printed before painting starts, in the order the parser recorded
    // them.
    for (const Diagnostic &d : parsed.warnings) warn(d.line, d.message);
    a.options.allWarnings = a.verbose;
    // Each phase restarts the indicator under the new name. Only in verbose and not quiet mode is
    // the name also printed as its own line.
    const auto phase = [&](const char *name) {
        progress.Phase(name);
        if (a.verbose && !a.quiet) fprintf(err, "tessary: %s\n", name);
    };
    // The sink's callbacks capture progress, a and the script name by reference, so the sink must
    // not be used after this function returns.
    ReplaySink sink;
    sink.warn = warn;
    sink.progress = [&](double f) { progress.Update(f); };
    sink.phase = phase;
    Image16 picture;
    ReplayStats stats;
    // On success, picture holds the flattened 16-bit result, and stats holds the counts and the
    // times of set-up, painting and flattening.
    const bool ok = tessary_host::Replay(parsed, presets, a.options, sink, picture, stats, why);
    parsed = PaintScript{};  // the commands are no longer needed while writing
    if (!ok) {
        progress.Finish();
        fprintf(err, "tessary: %s\n", why.c_str());
        return kExitFailure;
    }
    // Writing is timed here because its cost is not part of stats. The indicator keeps moving
    // through the writer's own progress callback.
    phase("writing");
    const auto writeStart = std::chrono::steady_clock::now();
    const bool written = WritePicture(
        plan, out, picture, [&](double f) { progress.Update(f); }, why);
    const double writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - writeStart).count();
    progress.Finish();
    if (!written) {
        // Names "standard output" instead of "-" when the plan writes there.
        fprintf(err, "tessary: %s: %s\n", plan.toStdout ? "standard output" : Printable(a.output).c_str(), why.c_str());
        return kExitFailure;
    }
    if (a.timing) {
        // The picture's hash (of its 8-bit form) shows whether a faster build
        // still paints the same.
        uint64_t hash = 1469598103934665603ull;
        // Each 16-bit channel is reduced to its high byte (0xABCD gives 0xAB) and folded into a
        // 64-bit xor-then-multiply hash. Two pictures with equal 8-bit forms give the same hash.
        for (uint16_t v : picture.rgba) hash = (hash ^ static_cast<uint8_t>(v >> 8)) * 1099511628211ull;
        // The total is the sum of the four phase times. Time spent parsing and checking arguments
        // before painting is not included.
        const double total = stats.setupSeconds + stats.seconds + stats.flattenSeconds + writeSeconds;
        // The rate falls back to 0 when painting took no measurable time, so there is no division
        // by zero.
        if (a.json)
            fprintf(err,
                    "{\"commands\":%ld,\"strokes\":%ld,\"dabs\":%ld,\"setup_s\":%.3f,\"paint_s\":%.3f,"
                    "\"flatten_s\":%.3f,\"write_s\":%.3f,\"total_s\":%.3f,\"peak_mb\":%ld,\"hash\":\"%016llx\"}\n",
                    stats.commands, stats.strokes, stats.dabs, stats.setupSeconds, stats.seconds, stats.flattenSeconds,
                    writeSeconds, total, PeakMemoryMb(), static_cast<unsigned long long>(hash));
        else
            fprintf(err,
                    "tessary: %ld commands, %ld strokes, %ld dabs in %.3f s (%.0f dabs/s); set-up %.3f s, "
                    "flattening %.3f s, writing %.3f s; peak memory %ld MB; picture hash %016llx\n",
                    stats.commands, stats.strokes, stats.dabs, stats.seconds,
                    stats.seconds > 0 ? stats.dabs / stats.seconds : 0.0, stats.setupSeconds, stats.flattenSeconds,
                    writeSeconds, PeakMemoryMb(), static_cast<unsigned long long>(hash));
    }
    return kExitOk;
}

}  // namespace

// Needs at least a command word; without one it returns a usage error.
int RunCli(int argc, const char *const *argv, FILE *out, FILE *err) {
    if (argc < 2) return UsageError(err, "no command given");
    const std::string cmd = argv[1];
    // Only this top-level help appends the Lua command text. The help of replay and presets prints
    // kUsage alone.
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        fputs(kUsage, out);
        fputs("\nLUA COMMANDS\n", out);
        fputs(kLuaCommandsUsage, out);
        return kExitOk;
    }
    if (cmd == "--version" || cmd == "-V") {
        fprintf(out, "tessary %s\n", TSY_HOST_VERSION);
        return kExitOk;
    }
    if (cmd == "replay") return Replay(argc, argv, out, err);
    if (cmd == "presets") return Presets(argc, argv, out, err);
    // The Lua commands receive only the error stream, not out.
    if (cmd == "filter") return FilterCommand(argc, argv, err);
    if (cmd == "paint") return PaintCommand(argc, argv, err);
    return UsageError(err, "unknown command '" + Printable(cmd) + "'");
}

}  // namespace tessary_host
