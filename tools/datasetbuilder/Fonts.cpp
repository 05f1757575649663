// The eleven image fonts: glyph sheets rendered from DejaVu through FreeType, each with
// its descriptor. A font the game draws in white carries its own colours (a gradient
// from a light top to a saturated foot, a dark outline and a soft shadow, baked into the
// sheet); a font the game tints has the same look with a white face, so the tint shows;
// a font the game draws in black is a plain face with a faint light edge under it, as
// black would swallow an outline.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datasetbuilder/FontsTable.h"
#include "tools/datasetbuilder/Parts.h"

namespace Builder {

namespace {

using namespace FontsTable;

// The shadow of outlined fonts: down and right, softened, about half opaque.
constexpr int kShadowOffset = 2;
constexpr double kShadowAlpha = 0.45;

// The code points of Windows-1252 0x80-0x9F (0: no character).
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodePoint(int byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return static_cast<char32_t>(byte);
}

// Every printable character of Windows-1252, as its byte.
std::vector<int> PrintableBytes()
{
    std::vector<int> bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F && CodePoint(b) != 0)
            bytes.push_back(b);
    return bytes;
}

bool IsBlank(int byte) { return byte == 0x20 || byte == 0xA0; }

// One character as a descriptor token: quoted so that the parser hands back exactly
// that byte (a quote inside the other kind of quotes, a backslash escaped).
std::string Quote(const std::string& text)
{
    const bool hasSingle = text.find('\'') != std::string::npos;
    const char q = hasSingle ? '"' : '\'';
    std::string out(1, q);
    for (char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    out += q;
    return out;
}

struct Glyph {
    int byte = 0;
    int cellWidth = 0;  // 0 for blanks: nothing to draw
    int offsetX = 0;    // cell's left edge relative to the pen
    int advance = 0;
    // The rendered coverage and where it sits in the cell.
    std::vector<uint8_t> coverage;
    int bitmapWidth = 0, bitmapRows = 0, bitmapX = 0, bitmapY = 0;
    int sheetX = 0, sheetY = 0;
};

struct FtLibrary {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FtLibrary()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Premultiplied colour being composed in one pixel (0..1).
struct Pixel {
    double r = 0, g = 0, b = 0, a = 0;
    void Over(double cr, double cg, double cb, double alpha)
    {
        r = cr * alpha + r * (1 - alpha);
        g = cg * alpha + g * (1 - alpha);
        b = cb * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
    }
};

uint32_t Pack(const Pixel& p)
{
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return (byte(p.a) << 24) | (byte(p.r) << 16) | (byte(p.g) << 8) | byte(p.b);
}

// Grows a coverage map by `radius` pixels with anti-aliased edges.
std::vector<double> Dilate(const std::vector<double>& in, int w, int h, double radius)
{
    std::vector<double> out(in.size(), 0.0);
    const int reach = static_cast<int>(std::ceil(radius)) + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double best = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h)
                    continue;
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= w)
                        continue;
                    const double c = in[static_cast<size_t>(sy * w + sx)];
                    if (c <= best)
                        continue;
                    const double reachOf = std::clamp(radius + 0.5 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
                    best = std::max(best, c * reachOf);
                }
            }
            out[static_cast<size_t>(y * w + x)] = best;
        }
    return out;
}

// Two passes of a 3-pixel box blur in each direction.
std::vector<double> Soften(std::vector<double> map, int w, int h)
{
    std::vector<double> tmp(map.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double s = 0;
                for (int d = -1; d <= 1; ++d)
                    if (x + d >= 0 && x + d < w)
                        s += map[static_cast<size_t>(y * w + x + d)];
                tmp[static_cast<size_t>(y * w + x)] = s / 3;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double s = 0;
                for (int d = -1; d <= 1; ++d)
                    if (y + d >= 0 && y + d < h)
                        s += tmp[static_cast<size_t>((y + d) * w + x)];
                map[static_cast<size_t>(y * w + x)] = s / 3;
            }
    }
    return map;
}

class FontMaker {
public:
    explicit FontMaker(const FontStyle& style) : style_(style) {}

    void Make(DataSet& set)
    {
        Render();
        Layout();
        Paint(set);
        set.WriteText("data/fonts/" + std::string(style_.name) + ".txt", Descriptor());
        set.AddFont(style_.id, "data/fonts/" + std::string(style_.name) + ".txt");
    }

private:
    void Render()
    {
        if (FT_Init_FreeType(&ft_.library) != 0 || FT_New_Face(ft_.library, style_.face, 0, &ft_.face) != 0)
            throw BuildError(std::string("cannot open the font face ") + style_.face);
        if (FT_Set_Pixel_Sizes(ft_.face, 0, static_cast<FT_UInt>(style_.pixels)) != 0)
            throw BuildError(std::string("cannot size the font face ") + style_.face);
        const bool outlined = style_.look == Look::Outlined;
        pad_ = outlined ? static_cast<int>(std::ceil(style_.outlineWidth)) + 1 : 1;
        tail_ = outlined ? kShadowOffset + 2 : 0;  // room for the shadow right and below

        for (int byte : PrintableBytes()) {
            const FT_UInt index = FT_Get_Char_Index(ft_.face, CodePoint(byte));
            if (index == 0)
                throw BuildError("font face lacks character " + std::to_string(byte) + " for " + style_.id);
            if (FT_Load_Glyph(ft_.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
                throw BuildError("cannot render character " + std::to_string(byte) + " for " + style_.id);
            const FT_GlyphSlot slot = ft_.face->glyph;
            Glyph g;
            g.byte = byte;
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            if (!IsBlank(byte)) {
                const FT_Bitmap& bm = slot->bitmap;
                g.bitmapWidth = static_cast<int>(bm.width);
                g.bitmapRows = static_cast<int>(bm.rows);
                g.bitmapX = slot->bitmap_left;
                g.bitmapY = slot->bitmap_top;  // rows above the baseline
                g.coverage.resize(static_cast<size_t>(g.bitmapWidth * g.bitmapRows));
                for (int y = 0; y < g.bitmapRows; ++y)
                    for (int x = 0; x < g.bitmapWidth; ++x)
                        g.coverage[static_cast<size_t>(y * g.bitmapWidth + x)] = bm.buffer[y * bm.pitch + x];
                above_ = std::max(above_, g.bitmapY);
                below_ = std::max(below_, g.bitmapRows - g.bitmapY);
                const char32_t cp = CodePoint(byte);
                if (cp < 0x80 && std::isalnum(static_cast<int>(cp)))
                    capTop_ = std::max(capTop_, g.bitmapY);
                if (cp == 'g' || cp == 'j' || cp == 'p' || cp == 'q' || cp == 'y')
                    descent_ = std::max(descent_, g.bitmapRows - g.bitmapY);
            }
            glyphs_.push_back(std::move(g));
        }

        // Digits of equal width, each centred in it, so that counting scores stand still.
        int digit = 0;
        for (const Glyph& g : glyphs_)
            if (g.byte >= '0' && g.byte <= '9')
                digit = std::max(digit, g.advance);
        for (Glyph& g : glyphs_)
            if (g.byte >= '0' && g.byte <= '9') {
                g.bitmapX += (digit - g.advance) / 2;
                g.advance = digit;
            }

        // The kerning the face knows, for the pairs of plain ASCII letters and signs.
        if (FT_HAS_KERNING(ft_.face))
            for (int a = 0x21; a < 0x7F; ++a)
                for (int b = 0x21; b < 0x7F; ++b) {
                    if ((a >= '0' && a <= '9') || (b >= '0' && b <= '9'))
                        continue;
                    FT_Vector k{};
                    if (FT_Get_Kerning(ft_.face, FT_Get_Char_Index(ft_.face, a), FT_Get_Char_Index(ft_.face, b),
                                       FT_KERNING_DEFAULT, &k) != 0)
                        continue;
                    const int px = static_cast<int>(std::lround(k.x / 64.0));
                    if (px != 0)
                        kerning_.push_back({std::string{static_cast<char>(a), static_cast<char>(b)}, px});
                }
    }

    // Cells: every glyph the full line high, baseline at the same row, so that a letter
    // drawn alone (the animated captions) sits where the line puts it.
    void Layout()
    {
        cellHeight_ = pad_ + above_ + below_ + pad_ + tail_;
        baseline_ = pad_ + above_;
        sheetWidth_ = style_.pixels >= 24 ? 1024 : 512;
        int x = 0, y = 0;
        for (Glyph& g : glyphs_) {
            if (IsBlank(g.byte))
                continue;
            const int left = std::min(0, g.bitmapX) - pad_;
            const int right = std::max(g.advance, g.bitmapX + g.bitmapWidth) + pad_ + tail_;
            g.offsetX = left;
            g.cellWidth = right - left;
            if (x + g.cellWidth > sheetWidth_) {
                x = 0;
                y += cellHeight_;
            }
            g.sheetX = x;
            g.sheetY = y;
            x += g.cellWidth;
        }
        bandHeight_ = y + cellHeight_;
    }

    // Face colour at a row of the cell: light at the top of the capitals, saturated at
    // the baseline and below.
    void FaceColour(int row, double& r, double& g, double& b) const
    {
        const double top = baseline_ - capTop_;
        const double t = std::clamp((row + 0.5 - top) / std::max(1, capTop_), 0.0, 1.0);
        const double e = t * t * (3 - 2 * t);
        r = (style_.top.r + (style_.bottom.r - style_.top.r) * e) / 255.0;
        g = (style_.top.g + (style_.bottom.g - style_.top.g) * e) / 255.0;
        b = (style_.top.b + (style_.bottom.b - style_.top.b) * e) / 255.0;
    }

    // The sheet: the whole look of every glyph in the first band; for outlined fonts
    // the face alone again in a second band, drawn over the whole line afterwards so
    // that no letter's outline covers its neighbour's face.
    void Paint(DataSet& set)
    {
        const bool outlined = style_.look == Look::Outlined;
        const int height = outlined ? 2 * bandHeight_ : bandHeight_;
        cairo_surface_t* surface = NewPicture(sheetWidth_, height);
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto put = [&](int x, int y, const Pixel& p) { reinterpret_cast<uint32_t*>(data + y * stride)[x] = Pack(p); };
        for (const Glyph& g : glyphs_) {
            if (g.cellWidth == 0)
                continue;
            const int w = g.cellWidth, h = cellHeight_;
            std::vector<double> face(static_cast<size_t>(w * h), 0.0);
            const int ox = g.bitmapX - g.offsetX, oy = baseline_ - g.bitmapY;
            for (int y = 0; y < g.bitmapRows; ++y)
                for (int x = 0; x < g.bitmapWidth; ++x)
                    face[static_cast<size_t>((oy + y) * w + ox + x)] =
                        g.coverage[static_cast<size_t>(y * g.bitmapWidth + x)] / 255.0;
            if (!outlined) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        Pixel p;
                        p.Over(1, 1, 1, face[static_cast<size_t>(y * w + x)]);
                        put(g.sheetX + x, g.sheetY + y, p);
                    }
                continue;
            }
            const std::vector<double> ring = Dilate(face, w, h, style_.outlineWidth);
            const std::vector<double> soft = Soften(ring, w, h);
            const double orr = style_.outline.r / 255.0, og = style_.outline.g / 255.0, ob = style_.outline.b / 255.0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t i = static_cast<size_t>(y * w + x);
                    double fr, fg, fb;
                    FaceColour(y, fr, fg, fb);
                    Pixel whole;
                    const int sx = x - kShadowOffset, sy = y - kShadowOffset;
                    if (sx >= 0 && sy >= 0)
                        whole.Over(orr * 0.35, og * 0.35, ob * 0.35,
                                   soft[static_cast<size_t>(sy * w + sx)] * kShadowAlpha);
                    whole.Over(orr, og, ob, ring[i]);
                    whole.Over(fr, fg, fb, face[i]);
                    put(g.sheetX + x, g.sheetY + y, whole);
                    Pixel top;
                    top.Over(fr, fg, fb, face[i]);
                    put(g.sheetX + x, bandHeight_ + g.sheetY + y, top);
                }
        }
        cairo_surface_mark_dirty(surface);
        const std::string file = (set.Root() / "data/fonts" / (std::string(style_.name) + ".png")).string();
        std::error_code error;
        std::filesystem::create_directories(set.Root() / "data/fonts", error);
        const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            throw BuildError("cannot write " + file);
    }

    std::string Descriptor() const
    {
        const bool outlined = style_.look == Look::Outlined;
        // The line: from the top of the capitals (with the outline) to the foot of the
        // descenders; accents reach above it. Cells are taller than the line, so each
        // glyph is raised by the same amount.
        const int outline = outlined ? static_cast<int>(std::lround(style_.outlineWidth)) : 0;
        const int ascent = capTop_ + outline;
        const int height = capTop_ + descent_ + std::max(1, 2 * outline);
        const int raise = ascent - baseline_;
        std::string chars, cells, faceCells, offsets, widths, blanks, blankWidths;
        int listed = 0;
        for (const Glyph& g : glyphs_) {
            const std::string c = Quote(std::string(1, static_cast<char>(g.byte)));
            if (g.cellWidth == 0) {
                blanks += (blanks.empty() ? "" : " ") + c;
                blankWidths += (blankWidths.empty() ? "" : " ") + std::to_string(g.advance);
                continue;
            }
            const std::string sep = listed == 0 ? "" : (listed % 12 == 0 ? "\n  " : " ");
            ++listed;
            chars += sep + c;
            cells += sep + "(" + std::to_string(g.sheetX) + " " + std::to_string(g.sheetY) + " " +
                     std::to_string(g.cellWidth) + " " + std::to_string(cellHeight_) + ")";
            faceCells += sep + "(" + std::to_string(g.sheetX) + " " + std::to_string(bandHeight_ + g.sheetY) + " " +
                         std::to_string(g.cellWidth) + " " + std::to_string(cellHeight_) + ")";
            offsets += sep + "(" + std::to_string(g.offsetX) + " " + std::to_string(raise) + ")";
            widths += sep + std::to_string(g.advance);
        }
        std::string pairs, amounts;
        for (const auto& [pair, px] : kerning_) {
            if (pair.find('\'') != std::string::npos && pair.find('"') != std::string::npos)
                continue;
            pairs += (pairs.empty() ? "" : " ") + Quote(pair);
            amounts += (amounts.empty() ? "" : " ") + std::to_string(px);
        }
        const std::string size = std::to_string(style_.pixels);
        std::string d;
        d += "# " + std::string(style_.id) + ": DejaVu " +
             (style_.face == kCondensedBold ? "Sans Condensed Bold " : "Sans Bold ") + size + " px, " +
             (outlined ? "gradient face, outline and shadow" : "plain face for dark text") + ".\n";
        d += "SetDefaultPointSize " + size + ";\n";
        d += "Define Chars (\n  " + chars + ");\n";
        d += "Define Cells (\n  " + cells + ");\n";
        d += "Define Offsets (\n  " + offsets + ");\n";
        d += "Define Widths (\n  " + widths + ");\n";
        d += "CreateLayer Main;\n";
        d += "LayerSetImage Main '" + std::string(style_.name) + ".png';\n";
        d += "LayerSetPointSize Main " + size + ";\n";
        d += "LayerSetCharOffsets Main Chars Offsets;\n";
        d += "LayerSetImageMap Main Chars Cells;\n";
        d += "LayerSetCharWidths Main Chars Widths;\n";
        d += "LayerSetCharWidths Main (" + blanks + ") (" + blankWidths + ");\n";
        d += "LayerSetAscent Main " + std::to_string(ascent) + ";\n";
        d += "LayerSetHeight Main " + std::to_string(height) + ";\n";
        d += "LayerSetLineSpacingOffset Main 1;\n";
        if (outlined)
            d += "LayerSetSpacing Main 1;\n";
        if (!pairs.empty())
            d += "LayerSetKerningPairs Main (" + pairs + ")\n  (" + amounts + ");\n";
        if (outlined) {
            d += "Define FaceCells (\n  " + faceCells + ");\n";
            d += "CreateLayerFrom Face Main;\n";
            d += "LayerSetImageMap Face Chars FaceCells;\n";
            d += "LayerSetBaseOrder Face 1;\n";
        } else {
            // A light edge one pixel under the dark letters, whatever colour they take.
            d += "CreateLayerFrom Edge Main;\n";
            d += "LayerSetOffset Edge (0, 1);\n";
            d += "LayerSetBaseOrder Edge -1;\n";
            d += "LayerSetColorMult Edge (0, 0, 0, 0.5);\n";
            d += "LayerSetColorAdd Edge (1, 0.96, 0.86, 0);\n";
        }
        return d;
    }

    const FontStyle& style_;
    FtLibrary ft_;
    std::vector<Glyph> glyphs_;
    std::vector<std::pair<std::string, int>> kerning_;
    int pad_ = 0, tail_ = 0;
    int above_ = 0, below_ = 0, capTop_ = 0, descent_ = 0;
    int cellHeight_ = 0, baseline_ = 0, sheetWidth_ = 0, bandHeight_ = 0;
};

}  // namespace

void BuildFonts(DataSet& set)
{
    for (const FontStyle& style : kFonts) {
        FontMaker maker(style);
        maker.Make(set);
    }
}

}  // namespace Builder
