#pragma once
// A font for layout tests: fixed advances (letters 6, space 3, anything else 4),
// ascent 8, height 11. Every drawn string is logged with its position and
// colour, and painted as one solid box per character (advance - 1 wide, the
// ascent high above the baseline) through the drawing context, so goldens show
// the layout.
#include <string>
#include <vector>

#include "graphics/Font.h"
#include "graphics/Graphics.h"

namespace LumoTest {

struct DrawnString {
    std::string text;
    int x;
    int y;
    Lumo::Color color;
};

class TestFont : public Lumo::Font {
public:
    TestFont()
    {
        ascent = 8;
        height = 11;
        ascentPadding = 1;
        lineSpacingOffset = 2;
    }

    static int Advance(char c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return 6;
        if (c == ' ')
            return 3;
        if (c == '\n')
            return 0;
        return 4;
    }

    int StringWidth(const std::string& text) const override
    {
        int w = 0;
        for (char c : text)
            w += Advance(c);
        return w;
    }

    void DrawString(Lumo::Graphics* g, int x, int y, const std::string& text, const Lumo::Color& color,
                    const Lumo::Rect&) override
    {
        drawn.push_back({text, x, y, color});
        if (!paint)
            return;
        g->SaveState();
        g->SetColor(color);
        int pen = x;
        for (char c : text) {
            if (c != ' ')
                g->FillRect(pen, y - ascent, Advance(c) - 1, ascent);
            pen += Advance(c);
        }
        g->RestoreState();
    }

    Lumo::Font* Clone() const override { return new TestFont(*this); }

    bool paint = false;
    std::vector<DrawnString> drawn;
};

}  // namespace LumoTest
