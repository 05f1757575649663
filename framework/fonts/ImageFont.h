#pragma once
// The bitmap font: shares one FontData with its copies and adds a point size, a scale
// and a set of tags, from which it selects the active layers of the data, builds
// scaled glyph strips for layers drawn at another size than their own, measures with
// kerning and draws glyphs through the drawing context in the descriptor's order.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Font.h"
#include "core/Rect.h"

namespace Lumo {

class FontData;
class GlyphLayer;
class Image;
class FontHost;
class ImageRegistry;
class MemoryImage;

class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    GlyphLayer* layer = nullptr;
    MemoryImage* image = nullptr;  // the layer's image or a scaled strip
    bool ownsImage = false;        // true for a scaled strip
    Rect glyphRects[256];
};

// One glyph waiting to be drawn, chained into its order bucket.
struct GlyphDrawCommand {
    MemoryImage* image = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    Rect source;
    int32_t drawMode = -1;
    Color color;
    GlyphDrawCommand* next = nullptr;
};

class ImageFont : public Font {
public:
    static constexpr int kMaxGlyphDrawCommands = 4096;

    ImageFont(FontHost* host, const std::string& descriptorPath);
    // The legacy glyph strip (not owned) with its widths file.
    ImageFont(Image* image, const std::string& widthsPath);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    // Measuring selects the layers first when they are stale; the font is logically
    // unchanged by that, hence const.
    int StringWidth(const std::string& text) const override;
    int CharWidth(char c) const override;
    int KernedCharWidth(char c, char previous) const override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect& clip) override;
    Font* Clone() const override;

    virtual void SelectLayers();
    // Draws with the baseline at y. rects (emptied first) receives the destination
    // rectangle of every glyph placed, width the advance of the whole text. The clip
    // argument is not used: the context's own clip applies.
    virtual void DrawStringWithRects(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                     const Rect& clip, std::vector<Rect>* rects, int* width);
    virtual void SetPointSize(int size);
    virtual int GetPointSize() const { return pointSize; }
    virtual void SetScale(double value);
    virtual int DefaultPointSize() const;
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag) const;
    virtual std::string DefineText(const std::string& name);
    virtual void EnsureLayers();

    FontData* GetFontData() const { return fontData; }
    bool IsLoaded() const;
    const std::vector<ActiveFontLayer*>& ActiveLayers() const { return activeLayers; }
    double GetScale() const { return scale; }

    FontData* fontData = nullptr;
    int32_t pointSize = 0;
    std::vector<std::string> tags;
    bool layersCurrent = false;
    std::vector<ActiveFontLayer*> activeLayers;
    double scale = 1.0;

private:
    void ClearActiveLayers();
    ImageRegistry* StripRegistry() const;
};

}  // namespace Lumo
