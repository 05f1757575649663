/*
 * Expands short templates against a field table that mixes plain text, cursor text and handlers,
 * and compares the output. The three handlers form one loop: Mark sets its start and zeroes the
 * row, Row prints the row, and Next jumps back until three rows are out.
 */
#include "ranklet/TemplateEngine.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

LoopInstruction Mark(OutputCallback, OutBuffer&, TemplateCursor& cursor)
{
    cursor.row = 0;
    return LoopInstruction::Mark;
}

LoopInstruction Row(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    output(out, std::to_string(cursor.row));
    return LoopInstruction::Continue;
}

LoopInstruction Next(OutputCallback, OutBuffer&, TemplateCursor& cursor)
{
    // The row becomes 1, 2 and then 3; the first two repeat the body, the third ends the loop.
    return ++cursor.row < 3 ? LoopInstruction::Repeat : LoopInstruction::Forget;
}

std::string Expand(const std::string& templ)
{
    static const std::string name = "Tom & <Jerry>";
    const TemplateField fields[] = {
        {"NAME", FieldKind::Text, nullptr, &name, nullptr},
        {"PATH", FieldKind::CursorText, nullptr, nullptr, &TemplateCursor::appPath},
        {"LABEL", FieldKind::Handler, Mark, nullptr, nullptr},
        {"ROW", FieldKind::Handler, Row, nullptr, nullptr},
        {"CYCLE", FieldKind::Handler, Next, nullptr, nullptr},
    };
    TemplateCursor cursor;
    // The doubled percent sign is an escape for snprintf, so the cursor holds My%20Games.
    std::snprintf(cursor.appPath, sizeof(cursor.appPath), "C:/My%%20Games/X/");
    OutBuffer out;
    ExpandTemplate(templ, AppendToBuffer, out, fields, sizeof(fields) / sizeof(fields[0]), cursor);
    return out;
}

TEST(TemplateEngine, Placeholders)
{
    // A percent sign that opens no known name is copied, two give one, and an unclosed name stays
    // as typed.
    const std::pair<std::string, std::string> cases[] = {
        {"50% off", "50% off"},
        {"100%", "100%"},
        {"a %% b", "a % b"},
        {"%UNKNOWN% x", "%UNKNOWN% x"},
        {"%NAME%", "Tom &amp; &lt;Jerry&gt;"},
        {"file:///%PATH%img", "file:///C:/My%20Games/X/img"},
        {"%NAM E%", "%NAM E%"},
        {"%" + std::string(31, 'A') + "%", "%" + std::string(31, 'A') + "%"},
        {"[%LABEL%<%ROW%>%CYCLE%]", "[<0><1><2>]"},
        {"%CYCLE%%CYCLE%x", "x"},  // a step with no loop start does nothing
        {"%NAME", "%NAME"},
    };
    for (const auto& [templ, expanded] : cases)
        EXPECT_EQ(Expand(templ), expanded) << templ;
}

}  // namespace
}  // namespace Lumo
