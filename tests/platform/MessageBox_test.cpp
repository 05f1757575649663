/*
 * Checks message boxes in headless mode, where a queued answer is used first and the box's default
 * button after that. Each call is also recorded, and the test reads the records back by index as
 * UTF-8 text, caption and type. The record is shared by the process, so the test clears it before
 * and after.
 */
#include "platform/msgbox.h"
#include "platform/testing.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(MessageBox, ScriptedAnswersComeFirstThenTheDefaultButton)
{
    ASSERT_TRUE(PlatformIsHeadless());
    PlatformTestClearMessageBoxes();
    PlatformTestQueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Switch to 3D?", "Hardware Acceleration", MB_YESNO | MB_ICONQUESTION), IDNO);

    struct Case {
        UINT type;
        int answer;
    } defaults[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Case& c : defaults) {
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
    }
    EXPECT_EQ(MessageBoxW(nullptr, L"Gr\u00fc\u00dfe \u20ac", nullptr, MB_OK), IDOK);

    // One scripted box, six from the table and one wide box make eight, at indexes 0 to 7.
    ASSERT_EQ(PlatformTestMessageBoxCount(), 8);
    char text[64];
    EXPECT_EQ(PlatformTestMessageBoxText(0, text, sizeof(text)), 13);
    EXPECT_STREQ(text, "Switch to 3D?");
    EXPECT_EQ(PlatformTestMessageBoxType(0), MB_YESNO | MB_ICONQUESTION);
    // The length is in UTF-8 bytes, not characters: two for each of the two umlaut-range letters,
    // three for the euro sign and four plain ones give 11.
    EXPECT_EQ(PlatformTestMessageBoxText(7, text, sizeof(text)), 11);
    EXPECT_STREQ(text,
                 "Gr\xc3\xbc\xc3\x9f"
                 "e \xe2\x82\xac");
    EXPECT_EQ(PlatformTestMessageBoxCaption(7, text, sizeof(text)), 5);
    EXPECT_STREQ(text, "Error");  // the system's caption for a box without one
    // Index 8 is one past the last record, which is reported as -1.
    EXPECT_EQ(PlatformTestMessageBoxText(8, text, sizeof(text)), -1);

    // Windows-1252 narrow texts, cut to the buffer when asked for less.
    MessageBoxA(nullptr, "\x80 5", "c", MB_OK);
    // The full length is returned even when the text is cut: byte 0x80 is the euro sign, three
    // bytes in UTF-8, plus two for " 5". A buffer of 3 holds two bytes and the terminator, so the
    // cut may fall inside a character.
    EXPECT_EQ(PlatformTestMessageBoxText(8, text, 3), 5);
    EXPECT_STREQ(text, "\xe2\x82");
    PlatformTestClearMessageBoxes();
    EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
}

}  // namespace
