/*
 * Expands a template from left to right: plain text is copied, and named placeholders are looked
 * up in the field table and replaced by escaped text or by whatever their handler writes. Handlers
 * steer the pass through their return value, which can repeat a section by means of a stack of
 * positions, and they can keep their progress in the cursor they share.
 */
#include "ranklet/TemplateEngine.h"

#include "ranklet/TextCodecs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Lumo {

namespace {

constexpr size_t kMaxNameLength = 30;

bool IsNameByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Names match exactly, case included, and the first row wins if two share a name.
const TemplateField* FindField(std::string_view name, const TemplateField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (fields[i].name != nullptr && name == fields[i].name)
            return &fields[i];
    return nullptr;
}

}  // namespace

// With a capacity of 100, 90 bytes held and 20 more to come, 110 are needed but 150 are reserved.
void AppendToBuffer(OutBuffer& out, std::string_view bytes)
{
    // The buffer grows to the larger of the need and 1.5 times its capacity.
    if (out.size() + bytes.size() > out.capacity())
        out.reserve(std::max({out.size() + bytes.size(), out.capacity() + out.capacity() / 2, size_t{10}}));
    out.append(bytes);
}

void ExpandTemplate(std::string_view templ, OutputCallback output, OutBuffer& out, const TemplateField* fields,
                    size_t fieldCount, TemplateCursor& cursor)
{
    std::vector<size_t> marks;
    size_t i = 0;
    while (i < templ.size()) {
        const char c = templ[i];
        if (c != '%') {
            size_t run = i;
            while (run < templ.size() && templ[run] != '%')
                ++run;
            output(out, templ.substr(i, run - i));
            i = run;
            continue;
        }
        // A placeholder name: letters and "_", at most 30 of them, closed by "%".
        size_t start = i + 1;
        size_t end = start;
        // A 31st letter stops the scan on a byte that is not "%", so an overlong name goes out as
        // plain text.
        while (end < templ.size() && IsNameByte(templ[end]) && end - start < kMaxNameLength)
            ++end;
        if (end >= templ.size()) {
            output(out, templ.substr(i));
            break;
        }
        if (templ[end] != '%') {
            // Abandoned: the "%", the name and this byte go out unchanged.
            output(out, templ.substr(i, end + 1 - i));
            i = end + 1;
            continue;
        }
        const std::string_view name = templ.substr(start, end - start);
        const size_t after = end + 1;
        i = after;
        if (name.empty()) {
            output(out, "%");
            continue;
        }
        const TemplateField* field = FindField(name, fields, fieldCount);
        if (field == nullptr) {
            output(out, templ.substr(start - 1, after - (start - 1)));
            continue;
        }
        switch (field->kind) {
        case FieldKind::Text:
            // Values from the configuration and the registry are escaped like every
            // other value written into a page.
            if (field->text != nullptr) {
                std::string escaped;
                AppendEscaped(escaped, *field->text);
                output(out, escaped);
            }
            break;
        case FieldKind::CursorText: {
            // The array may be full without a terminator, so the length is bounded; the member
            // pointer's type fixes its size at 260, the same as appPath.
            const char* text = cursor.*(field->cursorText);
            std::string escaped;
            AppendEscaped(escaped, std::string_view(text, strnlen(text, sizeof(cursor.appPath))));
            output(out, escaped);
            break;
        }
        case FieldKind::Handler: {
            if (field->handler == nullptr)
                break;
            // Handler output is not escaped here. Marks nest: Mark stores the position after its
            // placeholder, Repeat jumps there and keeps the mark for the next round, and Forget
            // drops the innermost one. With no mark set, Repeat and Forget just go on after the
            // placeholder.
            switch (field->handler(output, out, cursor)) {
            case LoopInstruction::Mark: marks.push_back(after); break;
            case LoopInstruction::Forget:
                if (!marks.empty())
                    marks.pop_back();
                break;
            case LoopInstruction::Repeat:
                if (!marks.empty())
                    i = marks.back();
                break;
            case LoopInstruction::Continue: break;
            }
            break;
        }
        }
    }
}

}  // namespace Lumo
