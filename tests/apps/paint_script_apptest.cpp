// The paint-script reader: well-formed scripts, and malformed ones with the
// line their error names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint_script.h"

using namespace tessary_host;

namespace {

// Each line gets the terminator appended, the last one included, so the text always ends in a
// terminator and an empty list gives an empty string. The default CR LF is what the recorder
// writes; the LF test passes "\n" instead.
std::string Lines(const std::vector<std::string> &lines, const char *end = "\r\n") {
    std::string s;
    for (const std::string &l : lines) s += l + end;
    return s;
}

const std::vector<std::string> kHeader = {"1554", "Description", "1", " ", "RandomSeed", "42"};

// The header is prepended to the body but no ScriptEnd is appended, so tests that want a closed
// script list ScriptEnd in the body themselves.
std::string Script(std::vector<std::string> body) {
    std::vector<std::string> all = kHeader;
    all.insert(all.end(), body.begin(), body.end());
    return Lines(all);
}

}  // namespace

TEST(PaintScriptReader, RecorderOutputOfOneStroke) {
    // The exact lines the recorder writes for open(42), stroke_start(1, 2),
    // stroke_pos(10, 20, 0.5), stroke_stop(), close().
    const std::string text =
        Script({"DrawStart", "1",           "2",  "-1", "SmoothPlot2", "0", "0",        "0",           "1",
                "0",         "SmoothPlot2", "10", "20", "0.5",         "0", "0",        "SmoothPlot2", "0",
                "0",         "0",           "0",  "1",  "DrawStop",    "1", "ScriptEnd"});
    PaintScript s;
    Diagnostic e;
    // On failure the diagnostic's line and message are printed, so a broken reader shows where it
    // stopped.
    ASSERT_TRUE(ParsePaintScript(text, s, e)) << e.line << ": " << e.message;
    EXPECT_TRUE(s.hasSeed);
    EXPECT_EQ(s.seed, 42);
    EXPECT_TRUE(s.ended);
    ASSERT_EQ(s.description.size(), 1u);
    // The description line made of one space is kept as it stands, not trimmed away.
    EXPECT_EQ(s.description[0], " ");
    // Counted as DrawStart, three SmoothPlot2 and DrawStop; the closing ScriptEnd sets ended
    // rather than becoming a command.
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].id, Cmd::DrawStart);
    EXPECT_EQ(s.commands[0].line, 7);  // six header lines come first
    EXPECT_EQ(s.commands[0].num, (std::vector<double>{1, 2, -1}));
    EXPECT_EQ(s.commands[2].id, Cmd::SmoothPlot2);
    // Traced: DrawStart on 7 with arguments on 8 to 10, the first SmoothPlot2 on 11 with five
    // arguments on 12 to 16, so the second SmoothPlot2 starts on 17.
    EXPECT_EQ(s.commands[2].line, 17);
    EXPECT_EQ(s.commands[2].num, (std::vector<double>{10, 20, 0.5, 0, 0}));
    EXPECT_EQ(s.commands[4].id, Cmd::DrawStop);
    // The third SmoothPlot2 sits on 23 with arguments on 24 to 28, which puts DrawStop on 29.
    EXPECT_EQ(s.commands[4].line, 29);
    EXPECT_TRUE(s.warnings.empty());
}

// A description count of 2 covers "a landscape" and "by hand". "Flood Fill" is read as one keyword
// despite its space, and some arguments are kept as text rather than numbers.
TEST(PaintScriptReader, KeywordsWithSpacesTextArgumentsAndLfEndings) {
    const std::string text =
        Lines({"1554", "Description", "2",  "a landscape", "by hand", "RandomSeed", "7", "SetColorBanks",
               "warm", "12",          "25", "38",          "1",       "2",          "3", "4",
               "5",    "6",           "7",  "8",           "382",     "Flood Fill", "a", "b",
               "c",    "d",           "e",  "f",           "g",       "ScriptEnd"},
              "\n");
    PaintScript s;
    Diagnostic e;
    ASSERT_TRUE(ParsePaintScript(text, s, e)) << e.message;
    ASSERT_EQ(s.description.size(), 2u);
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].id, Cmd::SetColorBanks);
    EXPECT_EQ(s.commands[0].text[0], "warm");
    EXPECT_EQ(s.commands[0].num[12], 382);  // the recorder does not clamp
    EXPECT_EQ(s.commands[1].id, Cmd::FloodFill);
    // The reader accepts a command that InfoOf marks unsupported; whether to run it is left to the
    // replay, which warns instead.
    EXPECT_FALSE(InfoOf(Cmd::FloodFill).supported);
    EXPECT_EQ(s.commands[1].text[6], "g");
}

// Accepted forms allow surrounding spaces, a leading plus and an exponent. Empty text, words,
// trailing characters, infinities, NaN, doubled or lone signs, inner spaces and hex prefixes are
// all refused.
TEST(PaintScriptReader, NumbersInLuaForm) {
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"10", true, 10},   {"0.5", true, 0.5}, {"-3", true, -3},  {"1e+15", true, 1e15}, {" 12 ", true, 12},
        {"+4", true, 4},    {"", false, 0},     {"abc", false, 0}, {"1.5x", false, 0},    {"inf", false, 0},
        {"-nan", false, 0}, {"--1", false, 0},  {"+", false, 0},   {"1 2", false, 0},     {"0x10", false, 0},
    };
    for (const Case &c : cases) {
        // The value starts at -99, so a parse that reports success without writing it would be
        // caught.
        double v = -99;
        EXPECT_EQ(ParseNumber(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(PaintScriptReader, MissingScriptEndIsAWarningOnly) {
    // A filter run that ends without closing leaves no ScriptEnd.
    PaintScript s;
    Diagnostic e;
    // MaskOn takes one argument and MaskInvert none, giving two commands with no ScriptEnd after
    // them.
    ASSERT_TRUE(ParsePaintScript(Script({"MaskOn", "1", "MaskInvert"}), s, e));
    EXPECT_FALSE(s.ended);
    EXPECT_EQ(s.commands.size(), 2u);
    ASSERT_EQ(s.warnings.size(), 1u);
}

TEST(PaintScriptReader, TextAfterScriptEndIsIgnoredWithANote) {
    PaintScript s;
    Diagnostic e;
    ASSERT_TRUE(ParsePaintScript(Script({"ScriptEnd", "DrawStop", "1"}), s, e));
    EXPECT_TRUE(s.commands.empty());
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0].line, 8);
}

TEST(PaintScriptReader, MalformedScriptsNameTheirLine) {
    struct Case {
        const char *name;
        std::string text;
        int line;
        // Only a piece of the message needs to match, so wording can change around it without
        // breaking the test.
        const char *words;  // a piece of the message
    } cases[] = {
        {"empty file", "", 0, "empty"},
        {"no header", Lines({"DrawStart", "1", "2", "-1"}), 1, "1554"},
        {"no Description", Lines({"1554", "Describe"}), 2, "Description"},
        {"description count not a number", Lines({"1554", "Description", "x"}), 3, "whole number"},
        {"description longer than the file", Lines({"1554", "Description", "7", "one"}), 3, "7 lines"},
        {"missing argument", Script({"SetColor", "25", "51", "DrawStart", "1", "2", "-1"}), 10,
         "argument 3 is missing"},
        {"not a number", Script({"SetBrushSize", "big"}), 8, "must be a number"},
        {"truncated file", Script({"Spline", "1", "2", "3"}), 10, "ends after 3"},
        {"unknown command", Script({"Smudge", "1"}), 7, "unknown command 'Smudge'"},
        {"empty line", Script({"", "ScriptEnd"}), 7, "empty line"},
        {"infinite value", Script({"SetBrushOpacity", "inf"}), 8, "must be a number"},
        {"seed too large", Lines({"1554", "Description", "0", "RandomSeed", "99999999999"}), 5, "random seed"},
        {"seed with a fraction", Lines({"1554", "Description", "0", "RandomSeed", "1.5"}), 5, "random seed"},
        {"NUL byte", Script({"Dab", std::string("1\0", 2), "2", "1"}), 8, "NUL"},
    };
    // Traced lines: an empty file has no line and reports 0. For SetColor on 7 with 25 and 51 on 8
    // and 9, the missing third argument is named at 10, where DrawStart stands. For Spline on 7,
    // the file ends after its arguments on 8 to 10, so 10 is named.
    for (const Case &c : cases) {
        PaintScript s;
        Diagnostic e;
        EXPECT_FALSE(ParsePaintScript(c.text, s, e)) << c.name;
        EXPECT_EQ(e.line, c.line) << c.name << ": " << e.message;
        EXPECT_NE(e.message.find(c.words), std::string::npos) << c.name << ": " << e.message;
    }
}

TEST(PaintScriptReader, TrailingBlankLinesAreHarmless) {
    PaintScript s;
    Diagnostic e;
    // The body has no ScriptEnd, and the two extra CR LF pairs add blank lines at the end. Unlike
    // the empty-line case, where a ScriptEnd follows, this still parses.
    ASSERT_TRUE(ParsePaintScript(Script({"MaskClear"}) + "\r\n\r\n", s, e)) << e.message;
    EXPECT_EQ(s.commands.size(), 1u);
}

TEST(PaintScriptReader, SeedsAboveTwoToThe31WrapToThirtyTwoBits) {
    PaintScript s;
    Diagnostic e;
    // 4294967295 is 2^32 - 1, and as a signed 32-bit value it reads as -1. 99999999999 is above
    // 2^32 and stays an error.
    ASSERT_TRUE(ParsePaintScript(Lines({"1554", "Description", "0", "RandomSeed", "4294967295"}), s, e)) << e.message;
    EXPECT_EQ(s.seed, -1);
}

TEST(PaintScriptReader, UnreadableFileIsAnIoError) {
    PaintScript s;
    Diagnostic e;
    EXPECT_FALSE(LoadPaintScript("/nonexistent/file.srp", s, e));
    // Line -1 marks a failure tied to no line, which keeps it apart from 0, the empty-file case.
    EXPECT_EQ(e.line, -1);
}

TEST(PaintScriptReader, ByteOrderMarkAndHostHeader) {
    PaintScript s;
    Diagnostic e;
    ASSERT_TRUE(ParsePaintScript("\xEF\xBB\xBF" + Lines({"1554", "Description", "2", "a landscape",
                                                         "tessary size=320x200 background=Sky", "ScriptEnd"}),
                                 s, e))
        << e.message;
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.background, "Sky");
    EXPECT_EQ(s.headerLine, 5);
    const struct {
        const char *name, *header, *words;
    } kBad[] = {
        {"size too large", "tessary size=20000x10", "1 to 10000"},
        {"unknown word", "tessary zoom=2", "knows 'size=' and 'background='"},
    };
    for (const auto &k : kBad) {
        EXPECT_FALSE(ParsePaintScript(Lines({"1554", "Description", "1", k.header, "ScriptEnd"}), s, e)) << k.name;
        EXPECT_EQ(e.line, 4) << k.name;
        EXPECT_NE(e.message.find(k.words), std::string::npos) << k.name << ": " << e.message;
    }
}

TEST(PaintScriptReader, MessagesNeverEchoRawBytes) {
    PaintScript s;
    Diagnostic e;
    // Input that starts with bytes outside printable ASCII fails at the header line, and the
    // message quoting it must hold only bytes 32 to 126.
    EXPECT_FALSE(ParsePaintScript(std::string("\x89PNG\x1b[31m\xff\xfe\r\n"), s, e));
    for (char c : e.message) {
        const unsigned char u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 32 && u < 127) << "byte " << int(u) << " in: " << e.message;
    }
}
