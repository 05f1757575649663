/*
 * Turns font descriptor commands, or a glyph strip with a widths file, into the glyph layers,
 * character map and metrics a font draws from. Load sets the path and error prefix, then runs the
 * parser, which hands the commands one by one to ExecuteCommand. That method finds its branch by
 * the upper-cased command word and writes into layers reached through layerIndex, so a layer has
 * to be created before a command can name it, and given an image before its rectangles are mapped.
 * Failures go through Error, whose false result travels back to the parser. LoadFromWidths skips
 * the parser and fills a single layer directly.
 */
#include "fonts/FontData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "core/Parse.h"
#include "core/Paths.h"
#include "core/Strings.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "resources/PakInterface.h"

namespace Lumo {

namespace {

const char kInvalidType[] = "Invalid Paramater Type";
const char kSizeMismatch[] = "List Size Mismatch";

// Null for a list, so callers test the result before they read a value. The element itself must
// not be null.
const SingleDataElement* AsSingle(const DataElement* element)
{
    return element->isList ? nullptr : static_cast<const SingleDataElement*>(element);
}

// Plain char may be signed: without this step the byte 0xE9 would index the 256-entry tables at
// -23 instead of 233.
uint8_t Code(char c) { return static_cast<uint8_t>(c); }

// A fraction of 1 as a channel; false for values no int can hold.
bool FractionToChannel(double value, int& channel)
{
    // The cast drops the fraction, so 0.5 gives 127.5 and then 127, and 1.0 gives 255. The channel
    // is not clamped to 0..255 here.
    double scaled = value * 255.0;
    // Converting an infinite, NaN or too large double to int is undefined, so those are refused
    // first. The limits lie one beyond the int range because truncation still brings a value such
    // as 2147483647.5 back into it.
    if (!std::isfinite(scaled) || scaled <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        scaled >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return false;
    channel = static_cast<int>(scaled);
    return true;
}

}  // namespace

// One pointer serves every FontData, so replacing it changes how all later image commands load.
// ExecuteCommand treats a null pointer as a failed load.
FontData::ImageLoader FontData::imageLoader = &FontData::AcquireLayerImage;

// Success is judged by whether the handle ends up with an image. The created flag comes from the
// host's table and later decides whether the image may be converted.
bool FontData::AcquireLayerImage(FontHost* fontHost, const std::string& file, ImageHandle& out, bool& created)
{
    if (!fontHost)
        return LoadImageFromFile(fontHost, file, out, created);
    // A glyph sheet found only as its alpha file is white, so layer colours tint it.
    fontHost->AcquireSharedImage(file, std::string(), created, out, 0xFFFFFFu);
    return out.GetImage() != nullptr;
}

bool FontData::LoadImageFromFile(FontHost* fontHost, const std::string& file, ImageHandle& out, bool& created)
{
    // The decoded picture lives until this function returns. When decoding fails, the handle and
    // the created flag are left as they were.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::DecodeImageFile(file, true));
    if (!decoded || !decoded->GetPixels())
        return false;
    auto* image = new MemoryImage(fontHost);
    image->SetPixels(decoded->GetPixels(), decoded->GetWidth(), decoded->GetHeight(), true);
    image->path = file;
    // Whatever the handle held is let go before its fields are overwritten. Marking the new image
    // as owned makes the handle responsible for deleting it.
    out.Release();
    out.unshared = image;
    out.ownsUnshared = true;
    created = true;
    return true;
}

FontData::FontData()
{
    // The map starts as identity, so a character that no command or widths file remaps stands for
    // itself.
    for (int i = 0; i < 256; ++i)
        charMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData() = default;

// The count starts at 0, so a holder calls AddRef first and Release once when done. The object
// must come from new, and must not be touched after the call that brings the count to 0.
void FontData::Release()
{
    if (--refCount <= 0)
        delete this;
}

// Shows the message through the host, with the command's line and text when there is a command,
// and does not set errorText. The result is false with or without a host, so callers can return it
// directly.
bool FontData::Error(const std::string& text)
{
    if (!host)
        return false;
    std::string message = errorPrefix + text;
    if (!commandText.empty())
        message += FormatString(" on Line %d:\r\n\r\n", commandLine) + commandText;
    host->ShowError(message);
    return false;
}

bool FontData::Load(const std::string& descriptorPath, FontHost* fontHost)
{
    if (loaded)
        return false;
    // These members are set before parsing because commands use them while the file is read: Error
    // needs the host and prefix, and image paths are resolved against the descriptor's folder.
    // Clearing commandText keeps an earlier command out of a message about this file.
    host = fontHost;
    commandText.clear();
    errorPrefix = "Font Descriptor Error in " + descriptorPath + "\r\n";
    path = descriptorPath;
    loaded = ParseFile(descriptorPath);
    return true;
}

// Adds a blank layer or a copy of the source, and returns null when the name is taken, ignoring
// case. The layers are separate heap objects, so pointers in layerIndex and the source pointer
// stay valid when the vector grows.
GlyphLayer* FontData::AddLayer(const std::string& name, const GlyphLayer* source)
{
    std::string key = UpperCaseCopy(name);
    if (layerIndex.count(key))
        return nullptr;
    layers.push_back(source ? std::make_unique<GlyphLayer>(*source) : std::make_unique<GlyphLayer>(this));
    // A copied layer brings its source's owner along, so the owner is set again.
    layers.back()->owner = this;
    layerIndex[key] = layers.back().get();
    return layers.back().get();
}

// Looks the name up without regard to case. A list gives false with no message, an unknown name
// reports one, and in both cases the layer pointer is left unset.
bool FontData::FindLayer(const DataElement* element, GlyphLayer*& layer)
{
    const SingleDataElement* single = AsSingle(element);
    if (!single)
        return false;
    auto it = layerIndex.find(UpperCaseCopy(single->value));
    if (it == layerIndex.end())
        return Error("Undefined Layer");
    layer = it->second;
    return true;
}

// Accepts a list of at least four fractions of 1 or a single packed integer. For example (1, 0.5,
// 0, 1) becomes the channels 255, 127, 0, 255. Values after the fourth are ignored, and the colour
// is unchanged on failure.
bool FontData::ParseColor(const DataElement* element, Color& color)
{
    if (element->isList) {
        std::vector<double> values;
        if (!ResolveDoubleList(element, values) || values.size() < 4)
            return false;
        int channels[4];
        for (int i = 0; i < 4; ++i)
            if (!FractionToChannel(values[static_cast<size_t>(i)], channels[i]))
                return false;
        color = Color(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    int32_t packed;
    if (!ParseInt(AsSingle(element)->value, &packed))
        return false;
    color = Color(static_cast<int>(packed));
    return true;
}

bool FontData::ExecuteCommand(ListDataElement& command)
{
    // The first child is the command word and the parameters start at index 1, so countIs(3) means
    // two parameters. An empty command counts as success.
    const std::vector<DataElement*>& p = command.children;
    if (p.empty())
        return true;
    const SingleDataElement* word = AsSingle(p[0]);
    if (!word)
        return Error("Unknown Command");
    const std::string name = UpperCaseCopy(word->value);

    // List commands note bad entries here and carry on, so the good entries still take effect
    // before finish reports the failure.
    bool invalidType = false;
    bool sizeMismatch = false;

    // Reads a layer parameter; false means the command fails at once.
    auto layerAt = [&](size_t i, GlyphLayer*& layer) {
        // Indexes the parameters directly, as intAt does, so the count has to be checked before
        // either is called.
        if (!FindLayer(p[i], layer))
            return Error(kInvalidType);
        return true;
    };
    // An int parameter is read from its raw token.
    auto intAt = [&](size_t i, int32_t& value) {
        const SingleDataElement* single = AsSingle(p[i]);
        if (!single || !ParseInt(single->value, &value))
            return Error(kInvalidType);
        return true;
    };
    // Gives at most one message, and a wrong type takes precedence over a size mismatch.
    auto finish = [&]() {
        if (invalidType)
            return Error(kInvalidType);
        if (sizeMismatch)
            return Error(kSizeMismatch);
        return true;
    };
    auto countIs = [&](size_t n) { return p.size() == n; };
    auto badCount = [&]() { return Error("Invalid Number of Parameters"); };

    // "Layer <name> <int>" commands storing one field.
    struct IntField {
        const char* name;
        int32_t GlyphLayer::*field;
    };
    // Names are in upper case because the command word is upper-cased before the comparison. A
    // further command that stores one int needs just a row here.
    static const IntField intFields[] = {
        {"LAYERSETPOINTSIZE", &GlyphLayer::pointSize},
        {"LAYERSETHEIGHT", &GlyphLayer::height},
        {"LAYERSETASCENT", &GlyphLayer::ascent},
        {"LAYERSETASCENTPADDING", &GlyphLayer::ascentPadding},
        {"LAYERSETLINESPACINGOFFSET", &GlyphLayer::lineSpacingOffset},
        {"LAYERSETSPACING", &GlyphLayer::spacing},
        {"LAYERSETBASEORDER", &GlyphLayer::baseOrder},
    };
    for (const IntField& entry : intFields) {
        if (name != entry.name)
            continue;
        if (!countIs(3))
            return badCount();
        GlyphLayer* layer;
        int32_t value;
        // Both parameters are read before the field is written, so a bad number leaves the layer
        // unchanged.
        if (!layerAt(1, layer) || !intAt(2, value))
            return false;
        layer->*entry.field = value;
        return true;
    }

    // "Layer <name> <characters> <int list>" commands storing one glyph field each.
    using GlyphIntSetter = std::function<void(GlyphLayer&, const std::string&, int32_t)>;
    auto charIntCommand = [&](size_t textLength, const GlyphIntSetter& set) {
        if (!countIs(4))
            return badCount();
        GlyphLayer* layer;
        if (!layerAt(1, layer))
            return false;
        std::vector<std::string> texts;
        std::vector<int32_t> values;
        if (!ResolveStringList(p[2], texts) || !ResolveIntList(p[3], values))
            invalidType = true;
        if (texts.size() != values.size())
            sizeMismatch = true;
        // Pairs are applied up to the shorter list: with three texts and two numbers, two glyphs
        // change and the command then fails with a size mismatch.
        for (size_t i = 0; i < std::min(texts.size(), values.size()); ++i) {
            // The length test also guarantees that the setters may index t[0], and t[1] for
            // kerning pairs.
            if (texts[i].size() != textLength) {
                invalidType = true;
                continue;
            }
            set(*layer, texts[i], values[i]);
        }
        return finish();
    };

    if (name == "DEFINE") {
        if (!countIs(3))
            return badCount();
        const SingleDataElement* define = AsSingle(p[1]);
        if (!define || IsLiteralToken(define->value))
            return Error(kInvalidType);
        DataElement* value;
        if (p[2]->isList) {
            auto* list = new ListDataElement();
            // Names inside the list are replaced by their values now, so redefining one of them
            // later does not alter this define. The list is not yet stored anywhere when expansion
            // fails, so it is deleted here.
            if (!ExpandValues(static_cast<const ListDataElement&>(*p[2]), *list)) {
                delete list;
                return false;
            }
            value = list;
        } else if (DataElement* existing = FindDefine(AsSingle(p[2])->value)) {
            // SetDefine takes ownership and deletes a replaced value, so each name needs a copy of
            // its own; sharing one element would lead to a double delete.
            value = existing->Clone();
        } else {
            value = p[2]->Clone();
        }
        SetDefine(define->value, value);
        return true;
    }
    if (name == "CREATEHORZSPANRECTLIST") {
        if (!countIs(4))
            return badCount();
        const SingleDataElement* define = AsSingle(p[1]);
        std::vector<int32_t> rect;
        std::vector<int32_t> widths;
        if (!define || !ResolveIntList(p[2], rect) || rect.size() != 4 || !ResolveIntList(p[3], widths))
            return Error(kInvalidType);
        // Lays rectangles side by side from the start x. A rect of (10, 0, 0, 20) with widths 5
        // and 7 gives (10, 0, 5, 20) and (15, 0, 7, 20): the width comes from the list, not from
        // the rect's third number.
        auto* list = new ListDataElement();
        int32_t x = rect[0];
        for (int32_t w : widths) {
            auto* item = new ListDataElement();
            // The numbers are stored as decimal text, the form in which values read from a
            // descriptor are held, so the list resolves like one written by hand.
            for (int32_t v : {x, rect[1], w, rect[3]})
                item->children.push_back(new SingleDataElement(FormatString("%d", v)));
            list->children.push_back(item);
            // Added as unsigned because signed overflow is undefined; a huge sum wraps instead.
            x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(w));
        }
        SetDefine(define->value, list);
        return true;
    }
    if (name == "SETDEFAULTPOINTSIZE") {
        if (!countIs(2))
            return badCount();
        return intAt(1, defaultPointSize);
    }
    if (name == "SETCHARMAP") {
        if (!countIs(3))
            return badCount();
        std::vector<std::string> from;
        std::vector<std::string> to;
        if (!ResolveStringList(p[1], from) || !ResolveStringList(p[2], to))
            invalidType = true;
        if (from.size() != to.size())
            sizeMismatch = true;
        for (size_t i = 0; i < std::min(from.size(), to.size()); ++i) {
            if (from[i].size() != 1 || to[i].size() != 1) {
                invalidType = true;
                continue;
            }
            // Entries not named keep their earlier mapping, so several of these commands add up.
            charMap[Code(from[i][0])] = Code(to[i][0]);
        }
        return finish();
    }
    if (name == "CREATELAYER" || name == "CREATELAYERFROM") {
        const bool copy = name == "CREATELAYERFROM";
        if (!countIs(copy ? 3 : 2))
            return badCount();
        const SingleDataElement* layerName = AsSingle(p[1]);
        if (!layerName)
            return Error(kInvalidType);
        GlyphLayer* source = nullptr;
        // The source is looked up before the new layer is added, so an unknown source creates
        // nothing.
        if (copy && !layerAt(2, source))
            return false;
        if (!AddLayer(layerName->value, source))
            return Error("Layer Already Exists");
        return true;
    }
    if (name == "LAYERREQUIRETAGS" || name == "LAYEREXCLUDETAGS") {
        if (!countIs(3))
            return badCount();
        GlyphLayer* layer;
        if (!layerAt(1, layer))
            return false;
        std::vector<std::string> tags;
        if (!ResolveStringList(p[2], tags))
            invalidType = true;
        auto& target = name == "LAYERREQUIRETAGS" ? layer->requiredTags : layer->excludedTags;
        // Tags are appended, so repeating the command extends the list rather than replacing it.
        for (const std::string& tag : tags)
            target.push_back(UpperCaseCopy(tag));
        return finish();
    }
    if (name == "LAYERPOINTRANGE") {
        if (!countIs(4))
            return badCount();
        GlyphLayer* layer;
        int32_t low;
        int32_t high;
        if (!layerAt(1, layer) || !intAt(2, low) || !intAt(3, high))
            return false;
        layer->minPointSize = low;
        layer->maxPointSize = high;
        return true;
    }
    if (name == "LAYERSETIMAGE") {
        if (!countIs(3))
            return badCount();
        GlyphLayer* layer;
        if (!layerAt(1, layer))
            return false;
        std::string file;
        if (!ResolveText(p[2], file))
            return Error(kInvalidType);
        // File names are taken relative to the descriptor's own folder, not the working directory.
        std::string full = ResolveRelativePath(file, DirectoryOfPath(path));
        ImageHandle acquired;
        bool created = false;
        // The image is acquired into a local handle first, so a failed load leaves the layer's
        // present image in place.
        if (!imageLoader || !imageLoader(host, full, acquired, created) || !acquired.GetImage()) {
            acquired.Release();
            // The image's own name, and whether it is missing or there but damaged.
            const std::string found = ImageLib::FindImageFile(full);
            imageFailure = found.empty() ? "\"" + full + "\" is missing" : "\"" + found + "\" is damaged";
            return Error("Failed to Load Image: " + imageFailure);
        }
        // An image that was already in the shared table may be in use by other fonts, so
        // conversion is limited to one made for this call.
        if (created)
            if (MemoryImage* memory = acquired.AsMemoryImage())
                memory->ConvertToPalette();
        // Hand the acquired reference (and ownership of a plain image) to the layer.
        layer->image.Release();
        layer->image.shared = acquired.shared;
        layer->image.unshared = acquired.unshared;
        layer->image.ownsUnshared = acquired.ownsUnshared;
        return true;
    }
    if (name == "LAYERSETDRAWMODE") {
        if (!countIs(3))
            return badCount();
        GlyphLayer* layer;
        int32_t mode;
        if (!layerAt(1, layer) || !intAt(2, mode))
            return false;
        // The default of -1, which keeps the context's mode, cannot be set by command.
        if (mode != 0 && mode != 1)
            return Error(kInvalidType);
        layer->drawMode = mode;
        return true;
    }
    if (name == "LAYERSETCOLORMULT" || name == "LAYERSETCOLORADD") {
        if (!countIs(3))
            return badCount();
        GlyphLayer* layer;
        if (!layerAt(1, layer))
            return false;
        Color color;
        if (!ParseColor(p[2], color))
            return Error(kInvalidType);
        (name == "LAYERSETCOLORMULT" ? layer->colorMult : layer->colorAdd) = color;
        return true;
    }
    if (name == "LAYERSETOFFSET") {
        if (!countIs(3))
            return badCount();
        GlyphLayer* layer;
        if (!layerAt(1, layer))
            return false;
        std::vector<int32_t> xy;
        if (!ResolveIntList(p[2], xy) || xy.size() != 2)
            return Error(kInvalidType);
        layer->offsetX = xy[0];
        layer->offsetY = xy[1];
        return true;
    }
    if (name == "LAYERSETCHARWIDTHS") {
        return charIntCommand(1,
                              [](GlyphLayer& l, const std::string& t, int32_t v) { l.glyphs[Code(t[0])].width = v; });
    }
    if (name == "LAYERSETCHARORDERS") {
        return charIntCommand(1,
                              [](GlyphLayer& l, const std::string& t, int32_t v) { l.glyphs[Code(t[0])].order = v; });
    }
    if (name == "LAYERSETKERNINGPAIRS") {
        return charIntCommand(2, [](GlyphLayer& l, const std::string& t, int32_t v) {
            // Keeps the low byte and reads it as signed, so -3 becomes 253 and then -3 again,
            // while 200 becomes -56. Kerning therefore spans -128 to 127.
            l.glyphs[Code(t[0])].kerning[Code(t[1])] = static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF));
        });
    }
    if (name == "LAYERSETIMAGEMAP" || name == "LAYERSETCHAROFFSETS") {
        const bool imageMap = name == "LAYERSETIMAGEMAP";
        if (!countIs(4))
            return badCount();
        GlyphLayer* layer;
        if (!layerAt(1, layer))
            return false;
        std::vector<std::string> texts;
        ListDataElement values;
        // The values form a list of lists, one inner list per character: four numbers for a
        // rectangle, two for an offset.
        if (!ResolveStringList(p[2], texts) || !ResolveList(p[3], values))
            invalidType = true;
        if (texts.size() != values.children.size())
            sizeMismatch = true;
        Image* image = layer->image.GetImage();
        if (imageMap && !image)
            return Error("Layer image not set");
        const size_t wanted = imageMap ? 4 : 2;
        for (size_t i = 0; i < std::min(texts.size(), values.children.size()); ++i) {
            std::vector<int32_t> numbers;
            if (texts[i].size() != 1 || !ResolveIntList(values.children[i], numbers) || numbers.size() != wanted) {
                invalidType = true;
                continue;
            }
            FontGlyph& glyph = layer->glyphs[Code(texts[i][0])];
            if (!imageMap) {
                glyph.offsetX = numbers[0];
                glyph.offsetY = numbers[1];
                continue;
            }
            // Compared in 64 bits so that huge values cannot wrap into range.
            const int64_t x = numbers[0], y = numbers[1], w = numbers[2], h = numbers[3];
            // This fails at once, unlike a malformed entry: glyphs handled earlier keep their new
            // rectangles, and the default height below is not recomputed.
            if (x < 0 || y < 0 || x + w > image->GetWidth() || y + h > image->GetHeight())
                return Error("Image rectangle out of bounds");
            glyph.imageRect = Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
        }
        if (imageMap) {
            // Takes the largest rectangle height plus vertical offset over the whole layer, so a
            // 12 high glyph with offset 3 gives 15. Offsets changed afterwards do not count until
            // another image map is run. Starting from 0 keeps the result from going negative.
            int64_t tallest = 0;
            for (const FontGlyph& glyph : layer->glyphs)
                tallest = std::max(tallest, int64_t{glyph.imageRect.height} + glyph.offsetY);
            layer->defaultHeight = static_cast<int32_t>(std::min<int64_t>(tallest, INT32_MAX));
        }
        return finish();
    }
    return Error("Unknown Command");
}

bool FontData::LoadFromWidths(Image* image, const std::string& widthsPath)
{
    if (loaded)
        return false;
    GlyphLayer* layer = AddLayer("", nullptr);
    if (!layer)
        return false;
    layer->image = image;  // referenced, not owned
    // The strip's height serves as the default height and as the ascent until the widths file
    // supplies an ascent. Without an image both are 0.
    const int32_t imageHeight = image ? image->GetHeight() : 0;
    layer->defaultHeight = imageHeight;
    layer->ascent = imageHeight;

    FILE* file = std::fopen(widthsPath.c_str(), "r");
    if (!file)
        return false;
    path = widthsPath;

    int spaceWidth = 0;
    int ascent = 0;
    // The file opens with the width of the space and the ascent. The space needs this place of its
    // own because the character read below skips blanks.
    if (std::fscanf(file, "%d%d", &spaceWidth, &ascent) == 2) {
        layer->glyphs[' '].width = spaceWidth;
        layer->ascent = ascent;
    }
    int32_t x = 0;
    while (!std::feof(file)) {
        char text[2] = {};
        int width = 0;
        // Reads one non-blank character and its width; the buffer has room for that character and
        // the terminator. Blanks at the end of the file yield no character and end the loop, and a
        // character without a number gets width 0.
        if (std::fscanf(file, "%1s%d", text, &width) < 1 || text[0] == '\0')
            break;
        FontGlyph& glyph = layer->glyphs[Code(text[0])];
        // Glyphs lie left to right in file order at full strip height, so A 8 followed by B 6 puts
        // A at x 0 and B at x 8.
        glyph.imageRect = Rect(x, 0, width, imageHeight);
        glyph.width = width;
        x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(width));
    }
    // A width of 0 counts as absent. When one case of a letter is absent and the other present,
    // the absent one is mapped to it: with A at 8 and a at 0, a is drawn as A. If both or neither
    // have a width, the mapping stays.
    for (int c = 'A'; c <= 'Z'; ++c) {
        const int lower = c - 'A' + 'a';
        if (layer->glyphs[c].width == 0 && layer->glyphs[lower].width != 0)
            charMap[c] = static_cast<uint8_t>(lower);
        if (layer->glyphs[lower].width == 0 && layer->glyphs[c].width != 0)
            charMap[lower] = static_cast<uint8_t>(c);
    }
    loaded = true;
    std::fclose(file);
    return true;
}

}  // namespace Lumo
