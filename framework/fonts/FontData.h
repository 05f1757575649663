#pragma once
// The description of a bitmap font: named glyph layers (image, per-character
// rectangles, widths, offsets, kerning and draw order, layer metrics, colouring, draw
// mode, point range and tags), a character map and a default point size. Filled by a
// font descriptor file or by the legacy pair of a glyph strip and a widths file, and
// shared by an ImageFont and its copies through a reference count.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "fonts/DescParser.h"
#include "fonts/FontHost.h"
#include "graphics/ImageHandle.h"
#include "core/Rect.h"

namespace Lumo {

class FontData;
class Image;

struct FontGlyph {
    Rect imageRect;  // where the glyph lies in the layer's image
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int8_t kerning[256] = {};  // by the next character's code
    int32_t width = 0;         // advance
    int32_t order = 0;         // added to the layer's base order
};

class GlyphLayer {
public:
    explicit GlyphLayer(FontData* owner) : owner(owner) {}
    GlyphLayer(const GlyphLayer&) = default;  // the image handle copy shares the image
    GlyphLayer& operator=(const GlyphLayer&) = delete;
    ~GlyphLayer() { image.Release(); }

    // The height text layout uses: the set height, else the derived default.
    int32_t EffectiveHeight() const { return height != 0 ? height : defaultHeight; }

    FontData* owner;
    std::vector<std::string> requiredTags;  // upper-cased
    std::vector<std::string> excludedTags;  // upper-cased
    std::array<FontGlyph, 256> glyphs{};
    Color colorMult{255, 255, 255, 255};
    Color colorAdd{0, 0, 0, 0};
    ImageHandle image;
    int32_t drawMode = -1;  // -1 keeps the drawing context's mode
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t spacing = 0;
    int32_t minPointSize = -1;
    int32_t maxPointSize = -1;  // -1: no maximum
    int32_t pointSize = 0;      // 0: not scaled by point size
    int32_t ascent = 0;
    int32_t ascentPadding = 0;
    int32_t height = 0;
    int32_t defaultHeight = 0;
    int32_t lineSpacingOffset = 0;
    int32_t baseOrder = 0;
};

class FontData : public DescParser {
public:
    // Finds the image file of a layer. Returns false when there is none; `created`
    // tells whether the image was made for this call (and may be converted to its
    // palette form). The default takes the image from the host's shared-image table,
    // so that fonts over one glyph sheet share it; without a host it decodes the file
    // into a memory image owned by the handle. Benchmarks put a loader of their own.
    using ImageLoader = bool (*)(FontHost* host, const std::string& path, ImageHandle& out, bool& created);
    static ImageLoader imageLoader;
    static bool AcquireLayerImage(FontHost* host, const std::string& path, ImageHandle& out, bool& created);
    static bool LoadImageFromFile(FontHost* host, const std::string& path, ImageHandle& out, bool& created);

    FontData();
    ~FontData() override;

    bool Error(const std::string& text) override;
    bool ExecuteCommand(ListDataElement& command) override;

    void AddRef() { ++refCount; }
    void Release();

    // False when already loaded; otherwise parses the file and returns true: the
    // outcome is the loaded flag.
    bool Load(const std::string& path, FontHost* fontHost);
    // The legacy pair: a glyph strip (referenced, not owned) and a widths file.
    bool LoadFromWidths(Image* image, const std::string& widthsPath);

    bool FindLayer(const DataElement* element, GlyphLayer*& layer);
    bool ParseColor(const DataElement* element, Color& color);

    bool loaded = false;
    int32_t refCount = 0;
    FontHost* host = nullptr;
    int32_t defaultPointSize = 0;
    uint8_t charMap[256];
    std::vector<std::unique_ptr<GlyphLayer>> layers;  // never move once created
    std::map<std::string, GlyphLayer*> layerIndex;
    std::string path;
    std::string errorPrefix;
    // What kept a layer's image from loading (its file, missing or damaged); empty
    // when none failed.
    std::string imageFailure;

private:
    GlyphLayer* AddLayer(const std::string& name, const GlyphLayer* source);
};

}  // namespace Lumo
