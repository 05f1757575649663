// Text layout of the drawing context: a single-line writer with justification
// and inline colour codes ("^RRGGBB^"), and a word-wrapping writer that also
// measures.
#include <string>

#include "graphics/Font.h"
#include "graphics/Graphics.h"

namespace Lumo {

namespace {

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // A character that is not a hex digit counts as zero, so a malformed colour code still yields
    // some colour.
    return 0;
}

}  // namespace

// Returns the width of the text without its colour codes. When drawing, the last code's colour
// stays in the context afterwards, which is why WriteWrappedText saves and restores it.
int Graphics::WriteText(const std::string& text, int x, int y, int width, int justification, bool draw, int start,
                        int length, int32_t startColor)
{
    // Without a font there is nothing to measure or draw.
    if (!font)
        return 0;
    if (startColor == -1)
        startColor = static_cast<int32_t>(color.ToARGB());
    if (draw && (justification == 0 || justification == 1)) {
        // Measures first by calling itself with draw off and justification -1, which cannot
        // recurse again. For a width of 200 and a text of 50, x moves by 75 when centred and by
        // 150 when right-aligned.
        const int measured = WriteText(text, x, y, width, -1, false, start, length, startColor);
        if (justification == 0)
            x += (width - measured) / 2;
        else
            x += width - measured;
    }
    const int size = static_cast<int>(text.size());
    if (start < 0)
        start = 0;
    int end = start + length;
    // A negative length means up to the end of the text, and a range reaching past the end is cut
    // there.
    if (length < 0 || end > size || end < start)
        end = size;

    std::string segment;
    int running = 0;
    for (int i = start; i < end;) {
        const char c = text[static_cast<size_t>(i)];
        if (c == '^' && coloredStrings) {
            if (i + 1 < end && text[static_cast<size_t>(i) + 1] == '^') {
                segment += '^';
                i += 2;
                continue;
            }
            // A code takes eight characters, two carets around six others. With fewer left, the
            // scan ends and the tail is neither drawn nor measured.
            if (end - i < 8)
                break;
            uint32_t value;
            const std::string code = text.substr(static_cast<size_t>(i) + 1, 6);
            // "oldclr" returns to the starting colour, and other codes beginning with a lower-case
            // 'o' give black. The rest is read as hex: FF8000 becomes 255, 128, 0.
            if (code.compare(0, 6, "oldclr") == 0)
                value = static_cast<uint32_t>(startColor);
            else if (code[0] == 'o')
                value = 0;
            else {
                value = 0;
                for (char h : code)
                    value = value * 16 + static_cast<uint32_t>(HexDigit(h));
            }
            if (draw) {
                // The text collected so far must go out before the colour changes. Measuring skips
                // both steps and so leaves the context's colour alone.
                DrawString(segment, x + running, y);
                color = Color(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                              static_cast<int>(value & 0xFF), color.alpha);
            }
            running += font->StringWidth(segment);
            segment.clear();
            i += 8;
            continue;
        }
        segment += c;
        ++i;
    }
    if (draw)
        DrawString(segment, x + running, y);
    return running + font->StringWidth(segment);
}

int Graphics::WriteWrappedLine(const std::string& text, int start, int length, int x, int y, int width,
                               int justification, int32_t startColor)
{
    const int size = static_cast<int>(text.size());
    if (start < 0 || start > size)
        return -1;
    if (length > size - start)
        length = size - start;
    // An empty or negative length writes nothing and returns -1; unlike in WriteText, a negative
    // length does not mean the rest of the text.
    if (length <= 0)
        return -1;
    return WriteText(text, x, y, width, justification, true, start, length, startColor);
}

int Graphics::WriteWrappedText(const std::string& text, const Rect& area, int lineSpacing, int justification)
{
    if (!font)
        return 0;
    const Color saved = color;
    int32_t startColor = static_cast<int32_t>(color.ToARGB());
    // Opaque white packs to all one bits, which equals the -1 that WriteText takes as "use the
    // current colour". Clearing the alpha byte avoids that clash and costs nothing, as only the
    // low 24 bits are used for a code.
    if (color.alpha == 255)
        startColor = static_cast<int32_t>(static_cast<uint32_t>(startColor) & 0x00FFFFFFu);
    int offset = font->Ascent() - font->AscentPadding();
    if (lineSpacing == -1)
        lineSpacing = font->LineSpacing();

    const int size = static_cast<int>(text.size());
    const int aw = area.width;
    int lineStart = 0;
    int lastBreak = -1;
    int lineWidth = 0;
    char previous = 0;
    char lastExamined = 0;
    int p = 0;
    while (p < size) {
        char c = text[static_cast<size_t>(p)];
        lastExamined = c;
        if (c == '^' && coloredStrings && p + 1 < size) {
            if (text[static_cast<size_t>(p) + 1] == '^') {
                ++p;  // the second caret is measured as a character
            } else {
                // Colour codes add no width, so the scan jumps over all eight characters.
                p += 8;
                continue;
            }
        }
        if (c == ' ') {
            lastBreak = p;
        } else if (c == '\n') {
            lastBreak = p;
            // Makes the line too wide on purpose, so a line feed takes the same wrapping path as
            // an overflow.
            lineWidth = aw + 1;
            ++p;
        }
        lineWidth += font->KernedCharWidth(c, previous);
        previous = c;
        if (lineWidth > aw) {
            if (lastBreak >= 0) {
                const int lineY = static_cast<int>(translateY + area.y + offset);
                // Lines outside the clip are not written, but offset still advances, so later
                // lines and the returned height stay right.
                if (lineY >= clip.y && lineY < clip.y + clip.height + lineSpacing)
                    WriteWrappedLine(text, lineStart, lastBreak - lineStart, area.x, area.y + offset, aw, justification,
                                     startColor);
                const bool wasLineFeed = text[static_cast<size_t>(lastBreak)] == '\n';
                p = lastBreak + 1;
                // Spaces after a soft wrap are swallowed; after a line feed they are kept as
                // indentation.
                if (!wasLineFeed)
                    while (p < size && text[static_cast<size_t>(p)] == ' ')
                        ++p;
            } else {
                // A word longer than the line is broken between characters, each
                // line holding at least one.
                int end = p;
                if (end <= lineStart)
                    end = lineStart + 1;
                const int result = WriteWrappedLine(text, lineStart, end - lineStart, area.x, area.y + offset, aw,
                                                    justification, startColor);
                p = end;
                if (result < 0)
                    break;
            }
            offset += lineSpacing;
            lineStart = p;
            lastBreak = -1;
            lineWidth = 0;
            previous = 0;
            continue;
        }
        ++p;
    }
    if (lineStart < size) {
        if (WriteWrappedLine(text, lineStart, size - lineStart, area.x, area.y + offset, aw, justification,
                             startColor) >= 0)
            offset += lineSpacing;
    } else if (lastExamined == '\n') {
        // A final line feed counts as an empty line, so "a\n" is two lines high.
        offset += lineSpacing;
    }
    color = saved;
    // Takes back the spacing added after the last line: 3 lines with a first offset of 10, spacing
    // 15 and descent 4 give 4 + 55 - 15 = 44.
    return font->Descent() + offset - lineSpacing;
}

int Graphics::MeasureWrappedText(const std::string& text, int width, int lineSpacing)
{
    if (!font)
        return 0;
    // Running the real layout on a context without a destination draws nothing and leaves this
    // context's colour untouched.
    Graphics scratch(nullptr);
    scratch.SetFont(font);
    return scratch.WriteWrappedText(text, Rect(0, 0, width, 0), lineSpacing, -1);
}

}  // namespace Lumo
