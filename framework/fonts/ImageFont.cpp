/*
 * Measures and draws text from glyph images held in a reference-counted FontData that clones
 * share. Changing the point size, scale or tags marks the layer selection stale, and the next
 * measuring or drawing call rebuilds it, together with the font's ascent and height. Drawing takes
 * two passes: the first walks the text and files a record per glyph and layer into 256 order
 * buckets, the second draws the buckets from lowest to highest. The records sit in one static pool
 * shared by all fonts, so a lock is held for the whole draw.
 */
#include "fonts/ImageFont.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/SectionLock.h"
#include "fonts/FontData.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/PakInterface.h"

namespace Lumo {

namespace {

// Truncation toward zero; values no int holds saturate (NaN gives 0).
int32_t TruncInt(double v)
{
    // NaN is the only value unequal to itself. It and the two bounds are tested before the cast,
    // because converting a double that int cannot hold is undefined.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Wrapping 32-bit sum: descriptor values are arbitrary ints.
int32_t Add(int64_t a, int64_t b)
{
    // Unsigned addition may overflow without being undefined, and the low 32 bits are kept:
    // 2147483647 + 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)));
}

// A strip this large is no font: it is not built (the layer draws nothing).
constexpr int64_t kMaxStripPixels = int64_t{1} << 24;

// The process-wide glyph pool and order buckets, and the lock that guards them.
struct GlyphDrawState {
    SectionLock lock;
    // Records are chained by address, so the pool is a fixed array that never moves. Each draw
    // fills it again from index 0.
    GlyphDrawCommand pool[ImageFont::kMaxGlyphDrawCommands];
    GlyphDrawCommand* heads[256];
    GlyphDrawCommand* tails[256];
};

GlyphDrawState& DrawState()
{
    static GlyphDrawState state;
    return state;
}

// Made before main so that the first text drawn on any thread finds it.
[[maybe_unused]] const GlyphDrawState& gGlyphDrawStateInit = DrawState();

}  // namespace

// ---- ActiveFontLayer ----

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other) : layer(other.layer)
{
    std::copy(std::begin(other.glyphRects), std::end(other.glyphRects), std::begin(glyphRects));
    // Both destructors would delete a strip shared by pointer. A borrowed image belongs to the
    // layer in the shared font data, so there the pointer is enough.
    if (other.ownsImage && other.image) {
        // The copy needs a strip of its own.
        image = new MemoryImage(*other.image);
        ownsImage = true;
    } else {
        image = other.image;
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (ownsImage)
        delete image;
}

// ---- ImageFont ----

ImageFont::ImageFont(FontHost* host, const std::string& descriptorPath)
{
    fontData = new FontData();
    fontData->AddRef();
    fontData->Load(descriptorPath, host);
    // The default size is known only after loading, and the selection filters by size, so these
    // steps keep this order. After a failed load the selection returns at once and the font has no
    // active layers.
    pointSize = fontData->defaultPointSize;
    SelectLayers();
    layersCurrent = true;
}

ImageFont::ImageFont(Image* image, const std::string& widthsPath)
{
    fontData = new FontData();
    fontData->AddRef();
    fontData->LoadFromWidths(image, widthsPath);
    pointSize = fontData->defaultPointSize;
    SelectLayers();
    layersCurrent = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      fontData(other.fontData),
      pointSize(other.pointSize),
      tags(other.tags),
      layersCurrent(other.layersCurrent),
      scale(other.scale)
{
    // Matched by the Release in the copy's own destructor.
    fontData->AddRef();
    // A stale selection is not worth copying: the copy starts without layers and, being stale too,
    // builds them at first use.
    if (layersCurrent)
        for (const ActiveFontLayer* layer : other.activeLayers)
            activeLayers.push_back(new ActiveFontLayer(*layer));
}

ImageFont::~ImageFont()
{
    // Active layers point into the font data, so they go before the reference that may be the last
    // one.
    ClearActiveLayers();
    fontData->Release();
}

Font* ImageFont::Clone() const { return new ImageFont(*this); }

bool ImageFont::IsLoaded() const { return fontData->loaded; }

void ImageFont::ClearActiveLayers()
{
    for (ActiveFontLayer* layer : activeLayers)
        delete layer;
    activeLayers.clear();
}

ImageRegistry* ImageFont::StripRegistry() const
{
    // A widths font has no host of its own: its strips join the default registry.
    if (fontData->host)
        return fontData->host;
    return ImageRegistry::Default();
}

void ImageFont::SetPointSize(int size)
{
    pointSize = size;
    // Set even when the size is unchanged, so the next use rebuilds the strips. Until then
    // ActiveLayers still returns the old selection.
    layersCurrent = false;
}

void ImageFont::SetScale(double value)
{
    scale = value;
    layersCurrent = false;
}

int ImageFont::DefaultPointSize() const { return fontData->defaultPointSize; }

bool ImageFont::HasTag(const std::string& tag) const
{
    // Tags are stored in upper case, which makes lookups ignore case. SelectLayers compares them
    // with the layers' tags exactly as they stand.
    const std::string key = UpperCaseCopy(tag);
    return std::find(tags.begin(), tags.end(), key) != tags.end();
}

bool ImageFont::AddTag(const std::string& tag)
{
    // Refusing duplicates lets RemoveTag erase a single entry and be done.
    if (HasTag(tag))
        return false;
    tags.push_back(UpperCaseCopy(tag));
    layersCurrent = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto it = std::find(tags.begin(), tags.end(), UpperCaseCopy(tag));
    if (it == tags.end())
        return false;
    tags.erase(it);
    layersCurrent = false;
    return true;
}

std::string ImageFont::DefineText(const std::string& name)
{
    // An unknown name gives an empty string.
    DataElement* define = fontData->FindDefine(name);
    return define ? DescParser::ElementToText(define) : std::string();
}

void ImageFont::EnsureLayers()
{
    if (layersCurrent)
        return;
    SelectLayers();
    layersCurrent = true;
}

void ImageFont::SelectLayers()
{
    if (!fontData->loaded)
        return;
    // The metrics are folded over the chosen layers further down, so they restart from zero along
    // with the list.
    ClearActiveLayers();
    ascent = 0;
    height = 0;
    ascentPadding = 0;
    lineSpacingOffset = 0;

    for (const auto& owned : fontData->layers) {
        GlyphLayer* layer = owned.get();
        // Both size limits are inclusive, and a maximum of -1 means no upper limit: a layer for 10
        // to 20 is taken at 10 and at 20 but not at 21.
        if (pointSize < layer->minPointSize)
            continue;
        if (layer->maxPointSize != -1 && pointSize > layer->maxPointSize)
            continue;
        // The font must carry every required tag of the layer and none of its excluded ones.
        bool tagsMatch = true;
        for (const std::string& tag : layer->requiredTags)
            if (std::find(tags.begin(), tags.end(), tag) == tags.end())
                tagsMatch = false;
        for (const std::string& tag : tags)
            if (std::find(layer->excludedTags.begin(), layer->excludedTags.end(), tag) != layer->excludedTags.end())
                tagsMatch = false;
        if (!tagsMatch)
            continue;

        // Read before the layer is added, since the list is never empty afterwards.
        const bool first = activeLayers.empty();
        auto* active = new ActiveFontLayer();
        active->layer = layer;
        activeLayers.push_back(active);

        // A layer with point size 0 follows the scale alone; others also follow the ratio of the
        // sizes. Font size 12 at scale 1.5 over a layer of size 24 gives 18 / 24, so a height of
        // 10 becomes 7.5 and is cut to 7.
        double num = scale;
        double den = 1;
        if (layer->pointSize != 0) {
            num = pointSize * scale;
            den = layer->pointSize;
        }
        auto scaled = [&](int32_t v) { return TruncInt(v * num / den); };

        MemoryImage* layerImage = layer->image.AsMemoryImage();
        // At its own size the layer's image is borrowed with its original rectangles, and nothing
        // is resampled.
        if (scale == 1.0 && (layer->pointSize == 0 || layer->pointSize == pointSize)) {
            active->image = layerImage;
            for (int c = 0; c < 256; ++c)
                active->glyphRects[c] = layer->glyphs[static_cast<size_t>(c)].imageRect;
        } else {
            // Scaled glyphs are laid side by side, each starting at the running width: widths 5, 0
            // and 7 start at 0, 5 and 5 in a strip 12 wide. The sum is 64-bit because 256 widths
            // can exceed an int.
            int64_t stripWidth = 0;
            int32_t stripHeight = 0;
            for (int c = 0; c < 256; ++c) {
                const Rect& r = layer->glyphs[static_cast<size_t>(c)].imageRect;
                const int32_t w = std::max(0, scaled(r.width));
                const int32_t h = std::max(0, scaled(r.height));
                active->glyphRects[c] = Rect(static_cast<int32_t>(std::min<int64_t>(stripWidth, INT32_MAX)), 0, w, h);
                stripWidth += w;
                stripHeight = std::max(stripHeight, h);
            }
            if (stripWidth * stripHeight <= kMaxStripPixels) {
                auto* strip = new MemoryImage(StripRegistry());
                strip->Create(static_cast<int>(stripWidth), stripHeight);
                active->image = strip;
                active->ownsImage = true;
                // Without a source image the strip stays undrawn, but its rectangles remain and
                // text still advances.
                if (layerImage) {
                    Graphics g(strip);
                    for (int c = 0; c < 256; ++c) {
                        const Rect& source = layer->glyphs[static_cast<size_t>(c)].imageRect;
                        const Rect& dest = active->glyphRects[c];
                        if (dest.width > 0 && dest.height > 0 && source.width > 0 && source.height > 0)
                            g.DrawImage(layerImage, dest, source);
                    }
                }
                // The Graphics has gone out of scope here, so the strip is converted only after
                // its last glyph is drawn.
                strip->ConvertToPalette();
            }
        }

        const int32_t layerAscent = scaled(layer->ascent);
        const int32_t layerHeight = scaled(layer->EffectiveHeight());
        const int32_t layerPadding = scaled(layer->ascentPadding);
        const int32_t layerLineSpacing = scaled(layer->lineSpacingOffset);
        ascent = std::max(ascent, layerAscent);
        height = std::max(height, layerHeight);
        // The first layer seeds these two, because folding from zero would distort them: paddings
        // 3 and 5 must give 3, while a minimum starting at 0 would stay 0.
        ascentPadding = first ? layerPadding : std::min(ascentPadding, layerPadding);
        lineSpacingOffset = first ? layerLineSpacing : std::max(lineSpacingOffset, layerLineSpacing);
    }
}

int ImageFont::KernedCharWidth(char c, char previous) const
{
    const_cast<ImageFont*>(this)->EnsureLayers();
    const uint8_t* map = fontData->charMap;
    // Plain char may be signed, so without the cast a byte such as 0xE9 would index the map at
    // -23.
    const uint8_t code = map[static_cast<uint8_t>(c)];
    const uint8_t before = previous != 0 ? map[static_cast<uint8_t>(previous)] : 0;
    // Starting at 0 keeps the result from going negative: a width of 3 with a kerning of -5 counts
    // as 0.
    int32_t widest = 0;
    for (const ActiveFontLayer* active : activeLayers) {
        const GlyphLayer* layer = active->layer;
        const FontGlyph& glyph = layer->glyphs[code];
        // Kerning is stored with the left glyph of a pair and looked up by the right one. Layer
        // spacing is added only between two characters, so a character without a predecessor gets
        // neither.
        const int64_t kerning = previous != 0 ? int64_t{layer->glyphs[before].kerning[code]} + layer->spacing : 0;
        int32_t width;
        int32_t kern;
        if (layer->pointSize == 0) {
            width = TruncInt(glyph.width * scale);
            kern = previous != 0 ? TruncInt(static_cast<double>(kerning) * scale) : 0;
        } else {
            // Width and kerning are truncated separately, as in drawing. Width 7 and kerning -1 at
            // 12 over 16 give 5 and 0, together 5, where truncating the sum 4.5 would give 4.
            width = TruncInt(glyph.width * static_cast<double>(pointSize) * scale / layer->pointSize);
            kern =
                previous != 0
                    ? TruncInt(static_cast<double>(kerning) * static_cast<double>(pointSize) * scale / layer->pointSize)
                    : 0;
        }
        widest = std::max(widest, Add(width, kern));
    }
    return widest;
}

int ImageFont::CharWidth(char c) const { return KernedCharWidth(c, 0); }

int ImageFont::StringWidth(const std::string& text) const
{
    int32_t width = 0;
    // Zero means no predecessor, so the first character is measured without kerning or spacing.
    char previous = 0;
    for (char c : text) {
        width = Add(width, KernedCharWidth(c, previous));
        previous = c;
    }
    return width;
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip)
{
    DrawStringWithRects(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringWithRects(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&,
                                    std::vector<Rect>* rects, int* width)
{
    GlyphDrawState& state = DrawState();
    // Taken before the shared buckets are touched and held until the last glyph is drawn; every
    // way out has to leave it.
    EnterCriticalSection(&state.lock.critSect);
    // The buckets still hold the chains of the previous draw.
    std::fill(std::begin(state.heads), std::end(state.heads), nullptr);
    std::fill(std::begin(state.tails), std::end(state.tails), nullptr);
    if (rects)
        rects->clear();
    if (!fontData->loaded) {
        if (width)
            *width = 0;
        LeaveCriticalSection(&state.lock.critSect);
        return;
    }

    EnsureLayers();
    // The caller's tint setting, and later its colour, are saved here and restored at the end.
    const bool savedTint = g->GetTintImages();
    g->SetTintImages(true);
    int used = 0;

    const uint8_t* map = fontData->charMap;
    int32_t pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t code = map[static_cast<uint8_t>(text[i])];
        // Code 0 means that no kerning or spacing follows this glyph, as at the end of the text.
        const uint8_t next = i + 1 < text.size() ? map[static_cast<uint8_t>(text[i + 1])] : 0;
        // All layers of a character start at the same pen position, and the farthest end becomes
        // the next one. Starting from the pen itself means it never moves left.
        int32_t far = pen;
        for (const ActiveFontLayer* active : activeLayers) {
            const GlyphLayer* layer = active->layer;
            const FontGlyph& glyph = layer->glyphs[code];
            const double s = layer->pointSize != 0
                                 ? scale * static_cast<double>(pointSize) / static_cast<double>(layer->pointSize)
                                 : scale;
            const int64_t kerning = int64_t{glyph.kerning[next]} + layer->spacing;
            int32_t X, Y, advance, kern;
            if (s == 1.0) {
                X = Add(Add(pen, glyph.offsetX), layer->offsetX);
                // The caller's y is the baseline, so the ascent is taken off to reach the glyph's
                // top: y 100, offsets 2 and 0, ascent 12 give 90.
                Y = Add(Add(Add(y, glyph.offsetY), layer->offsetY), -int64_t{layer->ascent});
                advance = glyph.width;
                kern = next != 0 ? Add(glyph.kerning[next], layer->spacing) : 0;
            } else {
                // Offsets are summed before scaling and truncated once: 3 and 3 at 0.5 give 3,
                // where truncating each would give 2.
                X = Add(pen, TruncInt((static_cast<double>(glyph.offsetX) + layer->offsetX) * s));
                Y = Add(y,
                        -int64_t{TruncInt((static_cast<double>(layer->ascent) - glyph.offsetY - layer->offsetY) * s)});
                advance = TruncInt(glyph.width * s);
                kern = next != 0 ? TruncInt(static_cast<double>(kerning) * s) : 0;
            }

            auto channel = [](int mult, int given, int add) {
                // The product is 64-bit so that it cannot overflow. A multiplier of 128 on 255
                // plus 20 gives 148; 255 on 200 plus 100 gives 300 and is capped at 255.
                int64_t v = int64_t{mult} * given / 255 + add;
                if (v >= 255)
                    return 255;
                return static_cast<int>(std::max<int64_t>(v, std::numeric_limits<int>::min()));
            };
            const Color& mult = layer->colorMult;
            const Color& add = layer->colorAdd;
            const Color tinted(channel(mult.red, color.red, add.red), channel(mult.green, color.green, add.green),
                               channel(mult.blue, color.blue, add.blue), channel(mult.alpha, color.alpha, add.alpha));

            const int64_t order = int64_t{glyph.order} + layer->baseOrder;
            // Orders -128 to 127 map to buckets 0 to 255, and orders beyond them share the end
            // buckets: order 3 goes to 131, order -200 to 0.
            const int bucket = static_cast<int>(std::clamp<int64_t>(order + 128, 0, 255));

            // The pool can run out between two layers of one character. The pen then still moves
            // past the layers already placed, and the check after this loop ends the text.
            if (used == kMaxGlyphDrawCommands)
                break;
            GlyphDrawCommand& record = state.pool[used++];
            record.image = active->image;
            record.x = X;
            record.y = Y;
            record.source = active->glyphRects[code];
            record.drawMode = layer->drawMode;
            record.color = tinted;
            // The slot may hold a link from an earlier draw, which would lead the second pass into
            // unrelated records.
            record.next = nullptr;
            // Appending at the tail keeps text order within a bucket, so of two overlapping glyphs
            // with equal order the later one lies on top.
            if (state.tails[bucket])
                state.tails[bucket]->next = &record;
            else
                state.heads[bucket] = &record;
            state.tails[bucket] = &record;
            // Strips are already at drawing size, so the source size is also the size on the
            // destination.
            if (rects)
                rects->push_back(Rect(X, Y, record.source.width, record.source.height));

            far = std::max(far, Add(Add(pen, advance), kern));
        }
        pen = far;
        // Once the pool is spent the rest of the text is neither drawn nor counted.
        if (used == kMaxGlyphDrawCommands)
            break;
    }
    if (width)
        *width = Add(pen, -int64_t{x});

    const Color savedColor = g->GetColor();
    for (int bucket = 0; bucket < 256; ++bucket) {
        for (GlyphDrawCommand* record = state.heads[bucket]; record; record = record->next) {
            const DrawMode savedMode = g->GetDrawMode();
            // A mode of -1 keeps the context's own. The mode is restored after each record so that
            // one layer's choice does not reach the next.
            if (record->drawMode != -1)
                g->SetDrawMode(record->drawMode);
            g->SetColor(record->color);
            // A layer whose strip was not built has no image, yet its glyphs were counted in the
            // width.
            if (record->image)
                g->DrawImage(record->image, record->x, record->y, record->source);
            g->SetDrawMode(savedMode);
        }
    }
    g->SetColor(savedColor);
    g->SetTintImages(savedTint);
    LeaveCriticalSection(&state.lock.critSect);
}

}  // namespace Lumo
