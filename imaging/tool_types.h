// Plain data of the fill, shape and text tools: the two font records and the
// colour each font dialog starts from.
#pragma once
#include <cstdint>

// The size of a font record (a LOGFONT-shaped block of 60 bytes: height,
// width, escapement, orientation, weight, italic, underline, strike-out,
// character set, precisions, quality, pitch and family, 32-byte face name).
constexpr int kFontRecordSize = 60;

struct ToolFontGroup {
    uint8_t textFont[kFontRecordSize];       // the font of text drawn into layers
    uint8_t textBrushFont[kFontRecordSize];  // the font of the text-brush clip images
    uint32_t textFontColour;                 // colour shown by the text font dialog
    uint32_t textBrushFontColour;            // colour shown by the text-brush font dialog
};
