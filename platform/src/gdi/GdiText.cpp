// Fonts of the GDI subset: fontconfig chooses the face file, FreeType measures and
// renders it; 8-bit text is read as Windows-1252.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Context.h"
#include "gdi/GdiState.h"

namespace LumoPlatform::Gdi {

namespace {

// Pixel sizes beyond this are drawn at this size.
constexpr int kMaxPixelSize = 1000;
// Used by DefaultFont and as the second try of MakeFont.
const char kFallbackFamily[] = "DejaVu Sans";

// Windows-1252 bytes 0x80-0x9F; the five unassigned bytes keep their own value.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80-0x9F the byte value is already the Unicode code point, so 0x41 stays 0x41.
uint32_t CodePoint(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

FT_Library Library()
{
    // Started once, at first use. If that fails the null result is kept, and MakeFont returns
    // fonts without a face.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

// The face fontconfig settled on, which may differ from the one asked for. MakeFont compares
// weight and slant with the request to decide on synthetic styles.
struct FaceChoice {
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool InitFontconfig()
{
    // The static makes both FcInit and the registration of FcFini happen once.
    static const bool ready = [] {
        if (!FcInit())
            return false;
        // Releases fontconfig's caches at exit so that leak checks see only our own.
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// Finds the nearest face, not an exact one, so an unknown family normally yields a substitute. On
// failure the output is left as it was.
bool ChooseFace(const std::string& family, int weight, bool italic, FaceChoice& out)
{
    if (!InitFontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    // With no family name the choice is left to fontconfig's defaults.
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Converts between weight scales: 400 becomes fontconfig's 80, its regular weight.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been made on the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to the match, so it is copied before the match is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch)
            out.index = 0;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight) != FcResultMatch)
            out.weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &out.slant) != FcResultMatch)
            out.slant = FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return ok;
}

// Turns font design units into pixels, adding half the divisor to round. 1901 units at 16 pixels
// with 2048 units per em give (30416 + 1024) / 2048 = 15.
int Scale(long units, int pixels, int unitsPerEm)
{
    return static_cast<int>((static_cast<long long>(units) * pixels + unitsPerEm / 2) / unitsPerEm);
}

}  // namespace

// One open face at one pixel size, with its metrics already in pixels. FreeType has a single glyph
// slot per face, so each LoadGlyph overwrites the glyph before it.
struct FontFace {
    ~FontFace()
    {
        // The pointer is still null when no face could be opened.
        if (face)
            FT_Done_Face(face);
    }

    FT_Face face = nullptr;
    bool synthBold = false;
    bool synthItalic = false;
    bool mono = false;
    int pixelSize = 16;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveWidth = 0;
    int maxWidth = 0;
    int underlinePosition = 1;  // rows below the baseline
    int underlineThickness = 1;
    // An entry has no meaning until advanceKnown is set for the same byte.
    int advances[256];
    bool advanceKnown[256] = {};

    // Loads the glyph of a byte into the face's slot (with any synthetic style);
    // false when it cannot be loaded.
    bool LoadGlyph(unsigned char c)
    {
        // A character the face lacks gives index 0, the face's missing-glyph shape, and so is not
        // a failure here.
        FT_UInt index = FT_Get_Char_Index(face, CodePoint(c));
        FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(face, index, flags) != 0)
            return false;
        // Styles are applied to the loaded outline, before it is rendered. Emboldening also widens
        // the advance, so Advance takes it from the styled glyph.
        if (synthItalic)
            FT_GlyphSlot_Oblique(face->glyph);
        if (synthBold)
            FT_GlyphSlot_Embolden(face->glyph);
        return true;
    }

    // Measures each byte once and remembers it. The first request for a byte replaces the glyph in
    // the face's slot.
    int Advance(unsigned char c)
    {
        if (!advanceKnown[c]) {
            // Advances come in 64ths of a pixel, and adding 32 rounds them: 615 gives 647 >> 6 =
            // 10. A glyph that cannot be loaded counts as 0 wide.
            advances[c] = LoadGlyph(c) ? static_cast<int>((face->glyph->advance.x + 32) >> 6) : 0;
            advanceKnown[c] = true;
        }
        return advances[c];
    }

    // A plain sum without kerning, matching how DrawLine moves its pen, so measured and drawn
    // widths agree.
    int Width(const char* text, size_t length)
    {
        int width = 0;
        for (size_t i = 0; i < length; ++i)
            width += Advance(static_cast<unsigned char>(text[i]));
        return width;
    }
};

// Defined here because the header only declares FontFace, and deleting it needs the full type.
FontObject::~FontObject() { delete face; }

// Gives a font object even on failure, but with a null face. Callers that measure or draw must
// check the face first.
std::shared_ptr<FontObject> MakeFont(const LOGFONTA& log)
{
    auto font = std::make_shared<FontObject>();
    font->log = log;
    FT_Library library = Library();
    if (!library)
        return font;

    // The name may fill the whole array without a terminator, so its length is bounded.
    const std::string family(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
    const int weight = log.lfWeight > 0 ? log.lfWeight : FW_NORMAL;
    const bool italic = log.lfItalic != 0;
    // Held by a unique_ptr so that the early returns below close the face.
    auto face = std::make_unique<FontFace>();
    FaceChoice choice;
    bool loaded = ChooseFace(family, weight, italic, choice) &&
                  FT_New_Face(library, choice.file.c_str(), choice.index, &face->face) == 0;
    if (!loaded) {
        // Cleared so that the destructor has no pointer to release from the failed opening.
        face->face = nullptr;
        loaded = ChooseFace(kFallbackFamily, weight, italic, choice) &&
                 FT_New_Face(library, choice.file.c_str(), choice.index, &face->face) == 0;
    }
    if (!loaded || !FT_IS_SCALABLE(face->face))
        return font;

    FT_Face f = face->face;
    // The fallback also keeps the divisions below from dividing by zero.
    const int unitsPerEm = f->units_per_EM > 0 ? f->units_per_EM : 2048;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // The font's Windows metrics are preferred to the general ones. FreeType gives the descender
    // as a negative number, hence the sign change.
    const long winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : f->ascender;
    const long winDescent = os2 && os2->usWinDescent ? os2->usWinDescent : -f->descender;

    // The size used when the requested height is 0.
    int pixels = 16;
    if (log.lfHeight < 0) {
        // A negative height is the em size itself: -24 gives 24 pixels. It is widened for the
        // comparison, so the lowest value is capped without being negated as a 32-bit number.
        pixels = -static_cast<long long>(log.lfHeight) > kMaxPixelSize ? kMaxPixelSize : -log.lfHeight;
    } else if (log.lfHeight > 0) {
        // A cell height: ascent and descent together.
        long long em = (static_cast<long long>(log.lfHeight) * unitsPerEm + (winAscent + winDescent) / 2) /
                       std::max(1L, winAscent + winDescent);
        pixels = static_cast<int>(std::clamp<long long>(em, 1, kMaxPixelSize));
    }
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels)) != 0)
        return font;

    face->pixelSize = pixels;
    face->mono = log.lfQuality == NONANTIALIASED_QUALITY;
    // Only a face lighter than demi-bold is thickened, so a real bold file is not made bold twice.
    face->synthBold = weight >= 600 && choice.weight < FC_WEIGHT_DEMIBOLD;
    face->synthItalic = italic && choice.slant == FC_SLANT_ROMAN;
    face->ascent = Scale(winAscent, pixels, unitsPerEm);
    face->descent = Scale(winDescent, pixels, unitsPerEm);
    // The part of the cell beyond the em size: ascent 15 and descent 4 at 16 pixels leave 3.
    face->internalLeading = std::max(0, face->ascent + face->descent - pixels);
    // The line distance less the face's own ascent and descent. It can be negative, which the next
    // line turns into 0.
    const long lineGap = f->height - (f->ascender - f->descender);
    face->externalLeading = std::max(0, Scale(lineGap, pixels, unitsPerEm));
    face->aveWidth = os2 ? Scale(os2->xAvgCharWidth, pixels, unitsPerEm) : pixels / 2;
    face->maxWidth = Scale(f->max_advance_width, pixels, unitsPerEm);
    // FreeType counts upwards from the baseline, so the sign is changed to count rows downwards.
    // At least 1 keeps the line off the baseline.
    face->underlinePosition = std::max(1, Scale(-f->underline_position, pixels, unitsPerEm));
    face->underlineThickness = std::max(1, Scale(f->underline_thickness, pixels, unitsPerEm));
    // From here the font object owns the face and deletes it.
    font->face = face.release();
    return font;
}

std::shared_ptr<FontObject> DefaultFont()
{
    LOGFONTA log{};
    // Negative, so this is an em size of 16 pixels and not a cell height.
    log.lfHeight = -16;
    log.lfWeight = FW_NORMAL;
    log.lfQuality = ANTIALIASED_QUALITY;
    // The structure was zeroed, so the last byte, which is not copied to, ends the name.
    std::strncpy(log.lfFaceName, kFallbackFamily, LF_FACESIZE - 1);
    return MakeFont(log);
}

namespace {

// Mixes each 8-bit channel by coverage, where 0 keeps the pixel and 255 gives the full colour. A
// channel of 200 under 0 at coverage 64 becomes (200 * 191 + 127) / 255 = 150.
uint32_t Blend(uint32_t under, uint32_t colorWord, unsigned coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned b = (under >> shift) & 0xFF;
        const unsigned f = (colorWord >> shift) & 0xFF;
        out |= ((b * (255 - coverage) + f * coverage + 127) / 255) << shift;
    }
    return out;
}

// Swaps red and blue to get from a COLORREF to the bitmap's order: 0x0000FF becomes 0xFF0000.
uint32_t WordOf(COLORREF c)
{
    return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 |
           static_cast<uint32_t>(GetBValue(c));
}

void FillArea(const Target& t, long left, long top, long right, long bottom, uint32_t word)
{
    // After this the area lies within the bitmap. If nothing is left, the loops do not run.
    left = std::max<long>(left, t.area.left);
    top = std::max<long>(top, t.area.top);
    right = std::min<long>(right, t.area.right);
    bottom = std::min<long>(bottom, t.area.bottom);
    for (long y = top; y < bottom; ++y) {
        uint32_t* row = t.bitmap->Row(static_cast<int>(y));
        for (long x = left; x < right; ++x)
            row[x] = word;
    }
}

// Draws one line with the cell's top left at (x, y); the target is already clipped.
void DrawLine(DCObject& dc, FontFace& face, const Target& t, long x, long y, const char* text, size_t length)
{
    const uint32_t color = WordOf(dc.textColor);
    const long width = face.Width(text, length);
    // The whole line's background is painted before its glyphs, so a glyph reaching into its
    // neighbour's cell is not painted over.
    if (dc.bkMode == OPAQUE)
        FillArea(t, x, y, x + width, y + face.ascent + face.descent, WordOf(dc.bkColor));
    const long baseline = y + face.ascent;
    long pen = x;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Advance may load a glyph itself, so it must come before the LoadGlyph whose result is
        // drawn.
        const int advance = face.Advance(c);
        // A glyph that fails is left out, but the pen still moves on by its advance.
        if (face.LoadGlyph(c) &&
            FT_Render_Glyph(face.face->glyph, face.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot slot = face.face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            const long left = pen + slot->bitmap_left;
            // bitmap_top counts rows up from the baseline: with the baseline at row 15 and a value
            // of 12, the glyph starts at row 3.
            const long top = baseline - slot->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const long dy = top + static_cast<long>(row);
                // Glyphs can reach outside the cell and the target, so rows and columns are both
                // checked before a pixel is touched.
                if (dy < t.area.top || dy >= t.area.bottom)
                    continue;
                // Rows are pitch bytes apart, which can be more than the width.
                const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
                uint32_t* dest = t.bitmap->Row(static_cast<int>(dy));
                for (unsigned col = 0; col < bm.width; ++col) {
                    const long dx = left + static_cast<long>(col);
                    if (dx < t.area.left || dx >= t.area.right)
                        continue;
                    unsigned coverage;
                    // Monochrome glyphs hold eight pixels to a byte, the leftmost in the highest
                    // bit: column 10 is byte 1, mask 0x20.
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        coverage = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                    else
                        coverage = src[col];
                    if (coverage)
                        dest[dx] = Blend(dest[dx], color, coverage);
                }
            }
        }
        pen += advance;
    }
    if (dc.font->log.lfUnderline)
        FillArea(t, x, baseline + face.underlinePosition, x + width,
                 baseline + face.underlinePosition + face.underlineThickness, color);
    if (dc.font->log.lfStrikeOut) {
        // A third of the ascent above the baseline, so 5 rows up for an ascent of 15.
        const long middle = baseline - face.ascent / 3;
        FillArea(t, x, middle, x + width, middle + face.underlineThickness, color);
    }
}

// "&x" shows x, "&&" shows "&".
std::string WithoutPrefixes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the next character as it is, so "&&" yields one "&". A lone "&"
        // at the end is dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    // Starts with one line, so empty text still has a line's height, and a closing break adds an
    // empty line. "\r\n" counts as one break: "a\r\n\nb" makes three lines.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

}  // namespace

}  // namespace LumoPlatform::Gdi

using namespace LumoPlatform::Gdi;

HFONT CreateFontIndirectA(const LOGFONTA* log)
{
    if (!log)
        return nullptr;
    // Taken here and not in CreateFontA, which calls this function; locking twice on one thread
    // would not work with this mutex.
    std::lock_guard<std::mutex> lock(Gdi().lock);
    return reinterpret_cast<HFONT>(AddObject(MakeFont(*log)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName)
{
    LOGFONTA log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = static_cast<BYTE>(italic != 0);
    log.lfUnderline = static_cast<BYTE>(underline != 0);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    log.lfCharSet = static_cast<BYTE>(charSet);
    log.lfOutPrecision = static_cast<BYTE>(outPrecision);
    log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // One byte less than the array is copied, so a long name is cut and still ends in zero.
    if (faceName)
        std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    // These three are logged, but the font is made all the same, and MakeFont does not use them.
    if (width != 0 || escapement != 0 || orientation != 0)
        LumoPlatform::LogUnsupported("CreateFontA (width, escapement or orientation)");
    return CreateFontIndirectA(&log);
}

int GetObjectA(HGDIOBJ object, int size, void* buffer)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto font = FindAs<FontObject>(object, Kind::Font);
    if (!font) {
        // A living object of another kind is logged, while an unknown handle just gives 0.
        if (Find(object))
            LumoPlatform::LogUnsupported("GetObjectA (other than fonts)");
        return 0;
    }
    // A null buffer asks for the size needed. Otherwise at most the given size is copied, and the
    // count of bytes copied is returned.
    if (!buffer)
        return static_cast<int>(sizeof(LOGFONTA));
    if (size <= 0)
        return 0;
    const size_t n = std::min(static_cast<size_t>(size), sizeof(LOGFONTA));
    std::memcpy(buffer, &font->log, n);
    return static_cast<int>(n);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc || !tm || !dc->font || !dc->font->face)
        return FALSE;
    // Sizes come from the loaded face, but weight, italic and character set repeat what was asked
    // for, even if a substitute was chosen.
    const FontFace& f = *dc->font->face;
    const LOGFONTA& log = dc->font->log;
    *tm = TEXTMETRICA{};
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmHeight = f.ascent + f.descent;
    tm->tmInternalLeading = f.internalLeading;
    tm->tmExternalLeading = f.externalLeading;
    tm->tmAveCharWidth = f.aveWidth;
    tm->tmMaxCharWidth = f.maxWidth;
    tm->tmWeight = log.lfWeight > 0 ? log.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = log.lfItalic;
    tm->tmUnderlined = log.lfUnderline;
    tm->tmStruckOut = log.lfStrikeOut;
    tm->tmPitchAndFamily = 0x06;  // variable pitch, TrueType
    tm->tmCharSet = log.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    // Null text is allowed with length 0 and measures 0 wide. Without a face there is nothing to
    // measure with.
    if (!dc || !size || length < 0 || (length > 0 && !text) || !dc->font || !dc->font->face)
        return FALSE;
    FontFace& f = *dc->font->face;
    size->cx = f.Width(text, static_cast<size_t>(length));
    size->cy = f.ascent + f.descent;
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc || length < 0 || (length > 0 && !text))
        return FALSE;
    Target target;
    if (!DrawTarget(*dc, target)) {
        LumoPlatform::LogUnsupported("TextOutA on a window device context");
        return FALSE;
    }
    if (!dc->font || !dc->font->face)
        return FALSE;
    // Draws a single line from its cell's top left corner; unlike DrawTextExA it does not treat
    // "&" or line breaks specially.
    DrawLine(*dc, *dc->font->face, target, x, y, text, static_cast<size_t>(length));
    return TRUE;
}

int DrawTextExA(HDC hdc, char* text, int length, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    std::lock_guard<std::mutex> lock(Gdi().lock);
    auto dc = FindAs<DCObject>(hdc, Kind::DC);
    if (!dc || !rect || (length != 0 && !text) || !dc->font || !dc->font->face)
        return 0;
    constexpr UINT kSupported = DT_SINGLELINE | DT_NOCLIP | DT_CALCRECT | DT_NOPREFIX;
    // An unsupported flag refuses the whole call, so text is not drawn in the wrong place.
    if (format & ~kSupported) {
        LumoPlatform::LogUnsupported("DrawTextExA (alignment, word breaks and tabs)");
        return 0;
    }
    // A negative length means the text ends at its terminator.
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // Null text gets here only with length 0, so nothing is read past the empty string.
    std::string content(text ? text : "", n);
    if (!(format & DT_NOPREFIX))
        content = WithoutPrefixes(content);
    std::vector<std::string> lines = (format & DT_SINGLELINE) ? std::vector<std::string>{content} : SplitLines(content);
    FontFace& f = *dc->font->face;
    const int lineHeight = f.ascent + f.descent;
    const int height = lineHeight * static_cast<int>(lines.size());
    // Counts the bytes of the text as given, with prefix marks and line breaks.
    if (params)
        params->uiLengthDrawn = static_cast<UINT>(n);
    // Measuring returns before the target is asked for, so it works on a window context too. Only
    // the right and bottom edges are changed.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const std::string& line : lines)
            width = std::max(width, f.Width(line.data(), line.size()));
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    Target target;
    if (!DrawTarget(*dc, target)) {
        LumoPlatform::LogUnsupported("DrawTextExA on a window device context");
        return 0;
    }
    // Narrows the local target alone; the context's own clip stays as it was for later calls.
    if (!(format & DT_NOCLIP)) {
        target.area.left = std::max(target.area.left, rect->left);
        target.area.top = std::max(target.area.top, rect->top);
        target.area.right = std::min(target.area.right, rect->right);
        target.area.bottom = std::min(target.area.bottom, rect->bottom);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        DrawLine(*dc, f, target, rect->left, rect->top + static_cast<long>(i) * lineHeight, lines[i].data(),
                 lines[i].size());
    // The full height of the text, even where clipping hid part of it.
    return height;
}
