#pragma once
// The placeholder engine of the score pages and the report: "%NAME%" is replaced by a
// table row's text, a text kept in the cursor, or a handler's output; handlers can mark
// a loop start and jump back to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumo {

class RankletLibrary;

// The handlers' context, zeroed before each page is built.
struct TemplateCursor {
    const RankletLibrary* library = nullptr;
    std::string reportData;  // HTML_DATA
    char appPath[260] = {};  // APP_PATH
    uint32_t table = 0;
    uint32_t entry = 0;
    uint32_t row = 0;
};

// Growable output, the context of every expansion.
using OutBuffer = std::string;
using OutputCallback = void (*)(OutBuffer& out, std::string_view bytes);
void AppendToBuffer(OutBuffer& out, std::string_view bytes);

enum class LoopInstruction : int { Mark = 0, Forget = 1, Repeat = 2, Continue = 3 };

using TemplateHandler = LoopInstruction (*)(OutputCallback output, OutBuffer& out, TemplateCursor& cursor);

enum class FieldKind : uint8_t { Handler = 0, Text = 1, CursorText = 2 };

struct TemplateField {
    const char* name;
    FieldKind kind;
    TemplateHandler handler;                  // kind Handler
    const std::string* text;                  // kind Text
    char (TemplateCursor::*cursorText)[260];  // kind CursorText
};

void ExpandTemplate(std::string_view templ, OutputCallback output, OutBuffer& out, const TemplateField* fields,
                    size_t fieldCount, TemplateCursor& cursor);

}  // namespace Lumo
