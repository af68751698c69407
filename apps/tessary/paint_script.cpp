/*
 * Reads a paint script into a PaintScript. The input is split into lines and checked for NUL
 * bytes, then the 1554/Description header and its counted description lines are read, picking up
 * an optional host header on the way. After that, each keyword is looked up in kCommands, whose
 * argument string says how many following lines it takes and which of them must parse as numbers.
 * A RandomSeed before any command becomes the script's seed rather than a command, and ScriptEnd
 * stops the reading. Shown keeps quoted file text printable in the messages.
 */
#include "paint_script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessary_host {

namespace {

// The recorder's keywords and their argument lines. Rows whose `supported`
// flag is false name commands whose engine side this host does not offer;
// their arguments are kept as raw text.
const CommandInfo kCommands[] = {
    {Cmd::DrawStart, "DrawStart", "nnn", true},
    {Cmd::SmoothPlot2, "SmoothPlot2", "nnnnn", true},
    {Cmd::DrawStop, "DrawStop", "n", true},
    {Cmd::SelectBrush, "SelectBrush", "nnn", true},
    {Cmd::SetBrushSize, "SetBrushSize", "n", true},
    {Cmd::SetBrushDensity, "SetBrushDensity", "n", true},
    {Cmd::SetBrushOpacity, "SetBrushOpacity", "n", true},
    {Cmd::SetColor, "SetColor", "nnn", true},
    {Cmd::SetColorBanks, "SetColorBanks", "tnnnnnnnnnnnn", true},
    {Cmd::Line2, "Line2", "nnnn", true},
    {Cmd::Spline, "Spline", "nnnnnnnn", true},
    {Cmd::Dab, "Dab", "nnn", true},
    {Cmd::Filter, "Filter", "tnnnnnnnnnnnnnnnnnnt", true},
    {Cmd::BufferFromLayer, "BufferFromLayer", "r", false},
    {Cmd::BufferToLayer, "BufferToLayer", "r", false},
    {Cmd::BufferCopy, "BufferCopy", "rr", false},
    {Cmd::BufferClear, "BufferClear", "r", false},
    {Cmd::BufferMergeLayer, "BufferMergeLayer", "rrr", false},
    {Cmd::BufferFromMask, "BufferFromMask", "r", false},
    {Cmd::BufferToMask, "BufferToMask", "r", false},
    {Cmd::ImageFlipHorizontal, "ImageFlipHorizontal", "", true},
    {Cmd::ImageFlipVertical, "ImageFlipVertical", "", true},
    {Cmd::ClearPage, "ClearPage", "", true},
    {Cmd::FillPage, "FillPage", "", true},
    {Cmd::SetPage, "SetPage", "rrrr", false},
    {Cmd::MaskOn, "MaskOn", "n", true},
    {Cmd::MaskClear, "MaskClear", "", true},
    {Cmd::MaskInvert, "MaskInvert", "", true},
    {Cmd::ImageCreateFromMask, "ImageCreateFromMask", "", true},
    {Cmd::AlphaCreateFromMask, "AlphaCreateFromMask", "", true},
    {Cmd::MaskCreateFromImage, "MaskCreateFromImage", "", true},
    {Cmd::MaskCreateFromImageLuma, "MaskCreateFromImageLuma", "", true},
    {Cmd::MaskCreateFromAlpha, "MaskCreateFromAlpha", "", true},
    {Cmd::FloodFill, "Flood Fill", "rrrrrrr", false},
    {Cmd::Rectangle, "Rectangle", "rrrrrrrr", false},
    {Cmd::Ellipse, "Ellipse", "rrrrrrrr", false},
    {Cmd::Text, "Text", "rrrrrrrrrr", false},
    {Cmd::Gradient, "Gradient", "rrrrrrrrrrrrrrrrrr", false},
    {Cmd::MaskEllipse, "MaskEllipse", "nnnnn", true},
    {Cmd::MaskRectangle, "MaskRectangle", "nnnnn", true},
    {Cmd::MaskWand, "MaskWand", "rrrrr", false},
    {Cmd::CopyTool, "CopyTool", "rrrr", false},
    {Cmd::PasteTool2, "PasteTool2", "rrrrr", false},
    {Cmd::Warp, "Warp", "rrrrrr", false},
    {Cmd::RotateBrush, "RotateBrush", "rrrr", false},
    {Cmd::RandomSeed, "RandomSeed", "n", true},
    {Cmd::ScriptEnd, "ScriptEnd", "", true},
};

// Splits the text into lines without their LF or CR LF. A final line without
// a line end still counts; an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // next is taken before end is replaced, so a missing final LF ends the loop at the text's
        // end: "a\nb" gives "a" and "b", while "a\n" gives only "a".
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Only one CR directly before the LF is dropped; a CR anywhere else stays part of the
        // line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// A line shown in a message: cut to a readable length; control bytes and
// bytes that are not part of well-formed UTF-8 become '?', so a binary file
// never sends raw bytes to the terminal.
std::string Shown(std::string_view s) {
    std::string out;
    // Only the first 40 bytes are examined; the trailing "..." marks that more followed.
    const std::string_view head = s.substr(0, 40);
    for (size_t i = 0; i < head.size();) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        if (c < 32 || c == 127) {
            out += '?', ++i;
            continue;
        }
        if (c < 128) {
            out += static_cast<char>(c), ++i;
            continue;
        }
        // The lead byte fixes the sequence length: C2–DF gives two bytes, E0–EF three, F0–F4 four.
        // Any other byte of 128 or more, such as a stray continuation byte, C0, C1 or F5–FF, gives
        // 0 and is shown as '?'.
        const size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // The whole sequence must fit in the 40-byte head, and each following byte must have the
        // form 10xxxxxx; a sequence cut at the 40th byte is replaced byte by byte.
        bool ok = len > 0 && i + len <= head.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(head[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(head.substr(i, len));
            i += len;
        } else {
            out += '?', ++i;
        }
    }
    if (s.size() > 40) out += "...";
    return out;
}

std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf cuts any message longer than 511 characters to fit buf.
std::string Format(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Returns false so that a caller can record the error and end parsing in one return statement.
bool Fail(Diagnostic &error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

}  // namespace

// Indexes the table by the enum's value, so kCommands must list its rows in the same order as Cmd;
// the two lists line up one for one.
const CommandInfo &InfoOf(Cmd id) { return kCommands[static_cast<int>(id)]; }

// A linear search comparing the whole line exactly, so a change of case or a leading or trailing
// blank makes a keyword unknown.
const CommandInfo *FindCommand(std::string_view keyword) {
    for (const CommandInfo &c : kCommands)
        if (keyword == c.keyword) return &c;
    return nullptr;
}

// Blanks are trimmed first. from_chars must then use up every remaining character, so "12abc"
// fails. A value outside double's range such as "1e400" fails on ec, and "inf" and "nan", which
// from_chars accepts, are rejected by isfinite.
bool ParseNumber(std::string_view s, double &value) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return false;
    // from_chars takes no leading '+'; the recorder never writes one, but a
    // hand-written script may.
    if (s.front() == '+') s.remove_prefix(1);
    // A lone "+" is empty at this point and is rejected.
    if (s.empty()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// out is reset on entry, so a reused PaintScript keeps nothing from an earlier parse.
bool ParsePaintScript(std::string_view text, PaintScript &out, Diagnostic &error) {
    out = PaintScript{};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte-order mark
    const std::vector<std::string_view> lines = SplitLines(text);
    const int count = static_cast<int>(lines.size());
    if (text.find('\0') != std::string_view::npos) {
        int line = 1;
        for (int i = 0; i < count; ++i)
            if (lines[i].find('\0') != std::string_view::npos) {
                line = i + 1;
                break;
            }
        return Fail(error, line, "the file holds a NUL byte; paint scripts are plain text");
    }

    // Header: "1554", "Description", n, n description lines.
    if (count == 0) return Fail(error, 0, "the file is empty; a paint script starts with the line 1554");
    // Header lines are compared exactly, so "1554 " with a trailing blank fails.
    if (lines[0] != "1554")
        return Fail(error, 1, Format("expected the header line 1554, found '%s'", Shown(lines[0]).c_str()));
    if (count < 2) return Fail(error, 1, "the file ends after the header line 1554; expected 'Description'");
    if (lines[1] != "Description")
        return Fail(error, 2, Format("expected 'Description', found '%s'", Shown(lines[1]).c_str()));
    if (count < 3) return Fail(error, 2, "the file ends after 'Description'; expected the number of description lines");
    double described = 0;
    // The count must be a non-negative whole number: "2.0" is accepted as 2, while "2.5" and "-1"
    // are not.
    if (!ParseNumber(lines[2], described) || described < 0 || described != std::floor(described))
        return Fail(
            error, 3,
            Format("the number of description lines must be a whole number, found '%s'", Shown(lines[2]).c_str()));
    // Three lines are already used, so e.g. a 5-line file can hold at most 2 description lines.
    if (described > count - 3)
        return Fail(error, 3,
                    Format("the description announces %.0f lines but the file has only %d more", described, count - 3));
    int i = 3;
    for (int k = 0; k < static_cast<int>(described); ++k) {
        const std::string_view d = lines[i++];
        out.description.emplace_back(d);
        // Only lines starting with "tessary " are read as a host header. When several appear,
        // later values overwrite earlier ones and headerLine names the last.
        if (d.substr(0, 8) != "tessary ") continue;
        // Host header: "tessary size=WxH background=COLOUR".
        out.headerLine = i;
        size_t pos = 8;
        while (pos < d.size()) {
            // Words are split on single spaces; a run of spaces yields empty words, which are
            // skipped.
            const size_t end = std::min(d.find(' ', pos), d.size());
            const std::string_view word = d.substr(pos, end - pos);
            pos = end + 1;
            if (word.empty()) continue;
            if (word.substr(0, 5) == "size=") {
                int w = 0, h = 0;
                char x = 0, extra = 0;
                const std::string v(word.substr(5));
                // A return of exactly 3 means nothing follows the height: "640x400" passes,
                // "640x400px" reads a fourth %c and fails, and "640-400" fails on the separator.
                if (sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 1 ||
                    h < 1 || w > 10000 || h > 10000)
                    return Fail(error, i,
                                Format("the host header's size must be WxH with each side 1 to 10000, found '%s'",
                                       Shown(v).c_str()));
                out.width = w, out.height = h;
            } else if (word.substr(0, 11) == "background=") {
                // The background is stored unchecked; "background=" alone stores an empty string.
                out.background = std::string(word.substr(11));
            } else {
                return Fail(error, i,
                            Format("the host header knows 'size=' and 'background=', found '%s'", Shown(word).c_str()));
            }
        }
    }

    // Commands up to "ScriptEnd".
    while (i < count) {
        // keywordLine is 1-based, one more than the index i.
        const int keywordLine = i + 1;
        std::string_view keyword = lines[i];
        if (keyword.empty()) {
            // Blank lines at the very end (an editor's final newline) are harmless.
            int k = i;
            while (k < count && lines[k].empty()) ++k;
            // When only blank lines remain, the command loop ends without ScriptEnd, so the
            // missing-ScriptEnd warning still follows.
            if (k == count) break;
            return Fail(error, keywordLine, "empty line where a command was expected");
        }
        const CommandInfo *info = FindCommand(keyword);
        if (!info) return Fail(error, keywordLine, Format("unknown command '%s'", Shown(keyword).c_str()));
        const int argc = static_cast<int>(std::char_traits<char>::length(info->args));
        // The last argument sits at index i + argc and must be below count. For example, a
        // three-argument keyword at index 10 of 12 lines fails with present = 1.
        if (i + argc >= count) {
            const int present = count - i - 1;
            return Fail(error, count,
                        Format("'%s' (line %d) needs %d argument line%s but the file ends after %d", info->keyword,
                               keywordLine, argc, argc == 1 ? "" : "s", present));
        }
        Command cmd;
        cmd.id = info->id;
        cmd.line = keywordLine;
        // num gets one slot per argument so that num[a] matches text[a]; slots for 't' and 'r'
        // arguments stay 0.
        cmd.num.resize(argc, 0.0);
        cmd.text.reserve(argc);
        for (int a = 0; a < argc; ++a) {
            std::string_view arg = lines[i + 1 + a];
            cmd.text.emplace_back(arg);
            // Only 'n' arguments are parsed; 't' and 'r' arguments are kept as text alone.
            if (info->args[a] != 'n') continue;
            // i + 2 + a is the 1-based line number of argument a, used in both messages below.
            if (!ParseNumber(arg, cmd.num[a])) {
                // A keyword where a number belongs usually means a missing argument.
                if (FindCommand(arg))
                    return Fail(error, i + 2 + a,
                                Format("'%s' (line %d) needs %d arguments; argument %d is missing (found the command "
                                       "'%s')",
                                       info->keyword, keywordLine, argc, a + 1, Shown(arg).c_str()));
                return Fail(error, i + 2 + a,
                            Format("argument %d of '%s' (line %d) must be a number, found '%s'", a + 1, info->keyword,
                                   keywordLine, Shown(arg).c_str()));
            }
        }
        // i is advanced first so that it points at the line after this command in both the seed
        // branch and the ScriptEnd branch.
        i += 1 + argc;
        if (cmd.id == Cmd::RandomSeed) {
            const double s = cmd.num[0];
            // Accepted seeds span the signed and the unsigned 32-bit ranges together, from
            // -2147483648 to 4294967295.
            if (s != std::floor(s) || s < -2147483648.0 || s > 4294967295.0)
                return Fail(error, keywordLine + 1,
                            Format("the random seed must be a whole number that fits 32 bits, found '%s'",
                                   Shown(cmd.text[0]).c_str()));
            // Seeds above 2^31 - 1 wrap, as the engine reads 32 bits.
            const int64_t wide = static_cast<int64_t>(s);
            // Going through uint32_t maps 4294967295 to -1 and 3000000000 to -1294967296, while -5
            // stays -5.
            const int32_t seed = static_cast<int32_t>(static_cast<uint32_t>(wide));
            // Only a seed that comes before any command and any other seed becomes the script
            // seed; a later RandomSeed is kept as an ordinary command in its place.
            if (out.commands.empty() && !out.hasSeed) {
                out.hasSeed = true;
                out.seed = seed;
                continue;
            }
        }
        if (cmd.id == Cmd::ScriptEnd) {
            out.ended = true;
            // Only the first non-blank line after ScriptEnd is reported, and only once.
            if (i < count) {
                // Blank trailing lines are harmless; anything else is ignored with a note.
                for (int k = i; k < count; ++k)
                    if (!lines[k].empty()) {
                        out.warnings.push_back({k + 1, "text after 'ScriptEnd' is ignored"});
                        break;
                    }
            }
            return true;
        }
        out.commands.push_back(std::move(cmd));
    }
    // Reached when the lines run out, or only blank ones remain, without ScriptEnd; ended stays
    // false and the warning names the last line.
    out.warnings.push_back({count,
                            "the script has no 'ScriptEnd' (a filter run that ended without closing it); "
                            "replaying what is there"});
    return true;
}

bool LoadPaintScript(const std::string &path, PaintScript &out, Diagnostic &error) {
    std::string text, why;
    // A file that cannot be read is reported with line -1 and the cause from ReadInputFile.
    if (!ReadInputFile(path, text, why)) return Fail(error, -1, why);
    return ParsePaintScript(text, out, error);
}

bool ReadInputFile(const std::string &path, std::string &text, std::string &why) {
    // Standard input is used as it is and is never closed here.
    FILE *f = path == "-" ? stdin : fopen(path.c_str(), "rb");
    if (!f) {
        why = errno == ENOENT ? "no such file" : std::string("cannot open it: ") + strerror(errno);
        return false;
    }
    struct stat st {};
    // A folder can open for reading, so fstat catches it before fread; if fstat itself fails, the
    // read is tried anyway.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (f != stdin) fclose(f);
        why = "is a folder, not a file";
        return false;
    }
    text.clear();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool bad = ferror(f) != 0;
    // errno is saved before fclose, which can change it.
    const int saved = errno;
    if (f != stdin) fclose(f);
    if (bad) {
        why = std::string("cannot read it: ") + strerror(saved);
        return false;
    }
    return true;
}

std::string Printable(std::string_view s) {
    std::string out;
    // s is cut into 40-byte pieces so that Shown's length limit and its "..." never apply. The
    // whole text comes back with control bytes and broken UTF-8 as '?', and a multibyte character
    // split across two pieces also becomes '?'.
    for (size_t i = 0; i < s.size(); i += 40) out += Shown(s.substr(i, 40)).substr(0, std::string::npos);
    return out;
}

}  // namespace tessary_host
