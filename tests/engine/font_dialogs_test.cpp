// The font dialogs through the platform chooser hook.
#include "engine/font_dialogs.h"

#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "engine_fixture.h"
#include "platform/font_chooser.h"
#include "tessary_platform.h"

namespace {

// Turns a null error text into an empty string so EXPECT_EQ can compare strings.
std::string LastError() {
    const char *text = TSY_GetLastError();
    return text != nullptr ? text : "";
}

// Counts chooser calls, keeps a copy of the 60-byte record the chooser received, and treats an
// answer of 0 as a cancel.
struct ChooserLog {
    int calls = 0;
    uint8_t seen[60] = {};
    int answer = 1;
};

// Copies the incoming record first; on cancel it returns 0 with the record untouched, otherwise it
// clears all 60 bytes, writes -24 into the first int32 and puts the face name at byte 28.
int Chooser(void *logfont, void *user) {
    auto *log = static_cast<ChooserLog *>(user);
    ++log->calls;
    std::memcpy(log->seen, logfont, 60);
    if (log->answer == 0) return 0;
    std::memset(logfont, 0, 60);
    static_cast<int32_t *>(logfont)[0] = -24;            // height
    std::strcpy(static_cast<char *>(logfont) + 28, "DejaVu Serif");  // face name
    return 1;
}

class FontDialogTest : public EngineTest {
protected:
    // Clears the hook and the forced failure before the base teardown, so the next test gets the
    // default chooser, which cancels, and no failure.
    void TearDown() override {
        tessary_platform_set_font_chooser(nullptr, nullptr);
        PlatformSetFontDialogFailureForTests(0);
        EngineTest::TearDown();
    }
};

TEST_F(FontDialogTest, CancellingReturnsZeroAndSetsNoError) {
    // A marker byte of 7 shows that a cancel leaves the record as it was.
    g_engine.fonts.textFont[0] = 7;
    EXPECT_EQ(TSY_ChooseFont(), 0);  // the default chooser cancels
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(g_engine.fonts.textFont[0], 7);
    ChooserLog log;
    log.answer = 0;
    tessary_platform_set_font_chooser(Chooser, &log);
    // A chooser answering 0 is called once and counts as a cancel, so no error is set.
    EXPECT_EQ(TSY_ChooseTextBrushFont(), 0);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(LastError(), "");
}

TEST_F(FontDialogTest, AChosenFontLandsInItsRecord) {
    ChooserLog log;
    tessary_platform_set_font_chooser(Chooser, &log);
    g_engine.fonts.textBrushFont[0] = 9;
    EXPECT_NE(TSY_ChooseTextBrushFont(), 0);
    // The copied byte 9 shows that the dialog is given the record's current contents.
    EXPECT_EQ(log.seen[0], 9);  // the dialog starts from the record
    EXPECT_STREQ(reinterpret_cast<const char *>(g_engine.fonts.textBrushFont + 28), "DejaVu Serif");
    // Byte 28 of the text font record stays 0, so only the text brush record was written.
    EXPECT_EQ(g_engine.fonts.textFont[28], 0);  // the other record is untouched
    EXPECT_NE(TSY_ChooseFont(), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(g_engine.fonts.textFont + 28), "DejaVu Serif");
}

TEST_F(FontDialogTest, AFailedDialogNamesTheErrorAndRetriesFromAZeroedRecord) {
    const struct {
        uint32_t code;
        const char *text;
    } cases[] = {{2, "Font Err: CDERR_INITIALIZATION"},  {5, "Font Err: CDERR_LOADSTRFAILURE"},
                 {6, "Font Err: CDERR_FINDRESFAILURE"},  {7, "Font Err: CDERR_LOADRESFAILURE"},
                 {8, "Font Err: CDERR_LOCKRESFAILURE"},  {9, "Font Err: CDERR_MEMALLOCFAILURE"},
                 {10, "Font Err: CDERR_MEMLOCKFAILURE"}, {0x2001, "Font Err: CFERR_NOFONTS"},
                 {0x2002, "Font Err: CFERR_MAXLESSTHANMIN"}, {0xFFFF, "Font Err: CDERR_DIALOGFAILURE"},
                 {3, "Font Err: Other Error"}};
    // Each known code has its own text, and any other code, such as 3, gives "Other Error".
    for (const auto &c : cases) EXPECT_STREQ(FontDialogErrorText(c.code), c.text) << c.code;
    // The retry fails as well here (the failure persists): result 0, record zeroed.
    PlatformSetFontDialogFailureForTests(0x2001);
    g_engine.fonts.textFont[0] = 5;
    EXPECT_EQ(TSY_ChooseFont(), 0);
    EXPECT_EQ(LastError(), "Font Err: CFERR_NOFONTS");
    EXPECT_EQ(g_engine.fonts.textFont[0], 0);
}

}  // namespace
