/*
 * Turns an XML manifest into records for images, sounds and fonts, then loads, frees and looks up
 * their contents. Each record is owned by the table of its kind, keyed by id, and is also listed
 * in its group, whose order is the loading order. The manifest has to be read first; a group is
 * then loaded whole, or step by step with BeginGroupLoad and repeated LoadNextInGroup calls.
 * Freeing drops the contents but keeps the records, so a group can be loaded again. All steps
 * share one error state, in which the first error stands until a new group load clears it.
 */
#include "app/ResourceManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/LumoAppBase.h"
#include "core/Paths.h"
#include "core/Strings.h"
#include "core/SystemVersion.h"
#include "audio/SoundManager.h"
#include "display/DDImage.h"
#include "graphics/Font.h"
#include "fonts/FontData.h"
#include "fonts/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "fonts/SysFont.h"
#include "resources/ImageLib.h"

namespace Lumo {

namespace {

// Null means the attribute is missing, which callers tell apart from an empty value. The pointer
// leads into the element's own map and is good only as long as the element is unchanged.
const std::string* FindAttribute(const XMLItem& element, const char* name)
{
    auto found = element.attributes.find(name);
    return found == element.attributes.end() ? nullptr : &found->second;
}

// Presence alone counts: an attribute such as bold with the value "false" still switches the
// option on.
bool HasAttribute(const XMLItem& element, const char* name) { return FindAttribute(element, name) != nullptr; }

int32_t DecimalAttribute(const XMLItem& element, const char* name, int32_t fallback)
{
    const std::string* value = FindAttribute(element, name);
    // The fallback covers a missing attribute, not a bad one: text that is no number gives 0,
    // which the callers' lower limits for rows, cols and point size then refuse.
    return value ? std::atoi(value->c_str()) : fallback;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

// Strings that differ only in case are equal in this order: neither is less than the other.
bool StringLessNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }

// ---- Records ----

void ResourceManager::ImageRes::FreeContent() { image.Release(); }

// Unloads through the manager remembered at load time. Resetting the id to -1 is what IsLoaded
// looks at, and it also makes a second call harmless.
void ResourceManager::SoundRes::FreeContent()
{
    if (soundId >= 0 && soundManager)
        soundManager->UnloadSound(soundId);
    soundId = -1;
    soundManager = nullptr;
}

// The qualified name calls this class's version directly. The manager's destructor has already
// called FreeContent by then, which does no harm, as both pointers are null after the first time.
ResourceManager::FontRes::~FontRes() { FontRes::FreeContent(); }

void ResourceManager::FontRes::FreeContent()
{
    // The font goes first, because an image font may have been built on the image that this record
    // owns.
    delete font;
    font = nullptr;
    delete image;
    image = nullptr;
}

// ---- Manager ----

ResourceManager::ResourceManager(LumoAppBase* app) : ResourceManager(app, std::make_unique<AppResourceServices>(app)) {}

ResourceManager::ResourceManager(LumoAppBase* app, std::unique_ptr<ResourceManagerServices> services)
    : app(app), services(std::move(services))
{
}

ResourceManager::~ResourceManager()
{
    // The tables own the records. The group lists hold the same pointers and must not delete them.
    for (ResourceTable* table : {&images, &sounds, &fonts}) {
        for (auto& [id, record] : *table) {
            record->FreeContent();
            delete record;
        }
        table->clear();
    }
    delete parser;
}

// Returns false in every case, so that callers can report and fail in one statement. Later errors
// are dropped, because they are often just results of the first.
bool ResourceManager::RecordError(const std::string& text)
{
    if (failed)
        return false;
    failed = true;
    errorText = text;
    if (parser) {
        if (parser->LineNumber() > 0)
            errorText += " on Line " + std::to_string(parser->LineNumber());
        if (!parser->DocumentName().empty())
            errorText += " in File '" + parser->DocumentName() + "'";
    }
    return false;
}

void ResourceManager::ParseIntList(const std::string& text, std::vector<int32_t>& list)
{
    list.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // An empty field counts as 0, so "5,,7" gives 5, 0, 7 and an empty text gives a single 0.
        // For the last field comma is npos, and substr cuts the oversized length at the end of the
        // text.
        list.push_back(std::atoi(text.substr(start, comma - start).c_str()));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

// Creates a parser for this one file and deletes it at the end, so line numbers in errors refer to
// this manifest. The records stay in the tables after the parser is gone.
bool ResourceManager::ReadManifest(const std::string& fileName)
{
    delete parser;
    parser = new XMLParser();
    bool opened = parser->OpenDocument(fileName);
    if (!opened) {
        RecordError("Resource file not found: " + fileName);
    } else {
        bool rootFound = false;
        XMLItem item;
        // Items ahead of the first start tag are skipped, and that first tag must be
        // ResourceManifest.
        while (!parser->Failed()) {
            if (!parser->ReadNextItem(item)) {
                if (parser->Failed())
                    RecordError(parser->ErrorMessage());
                break;
            }
            if (item.kind == XMLItemKind::StartTag) {
                rootFound = item.value == "ResourceManifest";
                break;
            }
        }
        if (!rootFound)
            RecordError("Expecting ResourceManifest tag");
        ReadManifestSections();
    }
    // Catches reader errors that the section readers passed up with a plain false. If an error was
    // already recorded, that one is kept.
    if (parser->Failed())
        RecordError(parser->ErrorMessage());
    delete parser;
    parser = nullptr;
    currentGroupList = nullptr;
    return !failed;
}

// Walks the level below the root, where only Resources sections are accepted. Closing tags are
// passed over, and the end of the input ends the loop.
void ResourceManager::ReadManifestSections()
{
    XMLItem item;
    while (!parser->Failed()) {
        if (!parser->ReadNextItem(item))
            return;
        if (item.kind == XMLItemKind::StartTag) {
            if (item.value != "Resources") {
                RecordError("Invalid Section '" + item.value + "'");
                return;
            }
            const std::string* id = FindAttribute(item, "id");
            currentGroupName = id ? *id : std::string();
            if (currentGroupName.empty()) {
                RecordError("No id specified.");
                return;
            }
            // Indexing creates the list at its first use, so two sections with the same id add to
            // one group, in the order they are read.
            currentGroupList = &groups[currentGroupName];
            if (!ReadGroupSection())
                return;
        } else if (item.kind == XMLItemKind::Text) {
            RecordError("Element Not Expected '" + item.value + "'");
            return;
        }
    }
}

// Reads entries until the section's own closing tag. Each entry's closing tag is consumed in the
// same round, so a closing tag at the top of the loop can only be the section's.
bool ResourceManager::ReadGroupSection()
{
    XMLItem item;
    for (;;) {
        if (!parser->ReadNextItem(item))
            return false;
        if (item.kind == XMLItemKind::EndTag)
            return true;
        if (item.kind == XMLItemKind::Text)
            return RecordError("Element Not Expected '" + item.value + "'");
        if (item.kind != XMLItemKind::StartTag)
            continue;

        bool read = false;
        if (item.value == "Image")
            read = ReadImageEntry(item);
        else if (item.value == "Sound")
            read = ReadSoundEntry(item);
        else if (item.value == "Font")
            read = ReadFontEntry(item);
        else if (item.value == "SetDefaults")
            read = ReadDefaultsEntry(item);
        else
            return RecordError("Invalid Section '" + item.value + "'");
        if (!read)
            return false;

        if (!parser->ReadNextItem(item)) {
            // A reader error is reported by ReadManifest with the reader's own text.
            if (parser->Failed())
                return false;
            return RecordError("Unexpected element found.");
        }
        // An entry must close straight after it opens; text or a nested element inside it is an
        // error.
        if (item.kind != XMLItemKind::EndTag)
            return RecordError("Unexpected element found.");
    }
}

// Decides who owns the record: on true it is in the table, on false the caller still has to delete
// it. Adding it to the table is therefore the last step that can fail.
bool ResourceManager::ReadCommonAttributes(const XMLItem& element, BaseRes* record, ResourceTable& table)
{
    const std::string* path = FindAttribute(element, "path");
    if (!path || path->empty())
        return RecordError("No path specified.");

    record->attributes = element.attributes;
    // A path starting with "!" is a special name and is left alone. Others get the default folder,
    // so "logo" under "images/" becomes "images/logo".
    record->path = (*path)[0] == '!' ? *path : defaultPath + *path;
    // Records with this path are skipped by LoadNextInGroup.
    record->fromProgram = record->path == "!program";

    const std::string* id = FindAttribute(element, "id");
    // The prefix is added to given ids as well as to those made from the file name: prefix
    // "IMAGE_" and id "LOGO" give "IMAGE_LOGO".
    record->id = defaultIdPrefix + (id ? *id : GetFileBaseName(record->path));
    record->group = currentGroupName;

    // Ids must be unique within a kind, even across groups. An image and a sound may share one,
    // since they are kept in different tables.
    if (!table.emplace(record->id, record).second)
        return RecordError("Resource already defined.");
    if (currentGroupList)
        currentGroupList->push_back(record);
    return true;
}

bool ResourceManager::ReadSoundEntry(const XMLItem& element)
{
    auto* record = new SoundRes();
    if (!ReadCommonAttributes(element, record, sounds)) {
        delete record;
        return false;
    }
    if (const std::string* volume = FindAttribute(element, "volume"))
        std::sscanf(volume->c_str(), "%lf", &record->volume);
    if (const std::string* pan = FindAttribute(element, "pan"))
        std::sscanf(pan->c_str(), "%d", &record->pan);
    return true;
}

bool ResourceManager::ReadImageEntry(const XMLItem& element)
{
    auto* record = new ImageRes();
    // Once this has succeeded the table owns the record, so the later errors in this method return
    // without deleting it.
    if (!ReadCommonAttributes(element, record, images)) {
        delete record;
        return false;
    }

    // These two attributes switch something off, so their absence means true; the ones below
    // switch something on.
    record->palletize = !HasAttribute(element, "nopal");
    record->alphaAllowed = !HasAttribute(element, "noalpha");
    record->a4r4g4b4 = HasAttribute(element, "a4r4g4b4");
    record->a8r8g8b8 = HasAttribute(element, "a8r8g8b8");
    record->ddsurface = HasAttribute(element, "ddsurface");
    record->minSubdivide = HasAttribute(element, "minsubdivide");
    // The plain attribute wins over the two that depend on the mode. Those are judged by the mode
    // in use while the manifest is read, and missing services count as 2D.
    if (HasAttribute(element, "nobits")) {
        record->purgeBits = true;
    } else {
        bool uses3D = services && services->Uses3D();
        record->purgeBits =
            (uses3D && HasAttribute(element, "nobits3d")) || (!uses3D && HasAttribute(element, "nobits2d"));
    }

    // An empty alpha path means no alpha file: the default folder alone names no image.
    const std::string* alphaImage = FindAttribute(element, "alphaimage");
    if (alphaImage && !alphaImage->empty())
        record->alphaImagePath = defaultPath + *alphaImage;
    const std::string* alphaGrid = FindAttribute(element, "alphagrid");
    if (alphaGrid && !alphaGrid->empty())
        record->alphaGridPath = defaultPath + *alphaGrid;
    if (const std::string* alphaColor = FindAttribute(element, "alphacolor"))
        record->alphaColor = static_cast<int32_t>(std::strtoul(alphaColor->c_str(), nullptr, 16) & 0xFFFFFFu);
    if (const std::string* variant = FindAttribute(element, "variant"))
        record->variant = *variant;

    // The cel grid divides the image, so a count below one is a broken manifest, not a
    // single cel: refusing it here keeps the author from shipping a grid they did not mean.
    record->rows = DecimalAttribute(element, "rows", 1);
    record->cols = DecimalAttribute(element, "cols", 1);
    if (record->rows < 1 || record->cols < 1)
        return RecordError("Image rows and cols must be at least 1.");

    ImageAnimation& anim = record->animation;
    if (const std::string* type = FindAttribute(element, "anim")) {
        if (CompareNoCase(*type, "none") == 0)
            anim.type = ImageAnimation::kNone;
        else if (CompareNoCase(*type, "once") == 0)
            anim.type = ImageAnimation::kOnce;
        else if (CompareNoCase(*type, "pingpong") == 0)
            anim.type = ImageAnimation::kPingPong;
        else if (CompareNoCase(*type, "loop") == 0)
            anim.type = ImageAnimation::kLoop;
        else
            return RecordError("Invalid animation type.");
    }
    if (anim.type != ImageAnimation::kNone) {
        // The longer side of the grid gives the number of cels, so a strip of 1 row and 8 columns
        // has 8.
        int celCount = std::max(record->rows, record->cols);
        anim.celDelay = DecimalAttribute(element, "framedelay", anim.celDelay);
        int beginDelay = DecimalAttribute(element, "begindelay", 0);
        int endDelay = DecimalAttribute(element, "enddelay", 0);
        if (const std::string* delays = FindAttribute(element, "perframedelay"))
            ParseIntList(*delays, anim.celDelays);
        if (const std::string* frameMap = FindAttribute(element, "framemap"))
            ParseIntList(*frameMap, anim.frameMap);
        // Comes last, when the delays and the frame map from the manifest are already in place.
        anim.BuildFrameMap(celCount, beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ReadFontEntry(const XMLItem& element)
{
    auto* record = new FontRes();
    if (!ReadCommonAttributes(element, record, fonts)) {
        delete record;
        return false;
    }
    if (const std::string* image = FindAttribute(element, "image"))
        record->imagePath = *image;
    // Longer tag lists are cut off at kMaxTagsLength without an error.
    if (const std::string* tags = FindAttribute(element, "tags"))
        record->tags = tags->substr(0, kMaxTagsLength);

    if (StartsWith(record->path, "!sys:")) {
        // The prefix is 5 characters long, so "!sys:Serif" leaves "Serif" as the font name. A
        // missing size reads as 0 and is refused below.
        record->path = record->path.substr(5);
        record->sysFont = true;
        record->pointSize = DecimalAttribute(element, "size", 0);
        if (record->pointSize < 1)
            return RecordError("SysFont needs point size");
    }
    record->bold = HasAttribute(element, "bold");
    record->italic = HasAttribute(element, "italic");
    record->shadow = HasAttribute(element, "shadow");
    record->underline = HasAttribute(element, "underline");
    return true;
}

// The defaults act on entries read after this one, and they are not reset at the next section, so
// their place in the manifest matters.
bool ResourceManager::ReadDefaultsEntry(const XMLItem& element)
{
    if (const std::string* path = FindAttribute(element, "path"))
        defaultPath = StripTrailingSlash(*path) + "/";
    if (const std::string* prefix = FindAttribute(element, "idprefix"))
        defaultIdPrefix = StripTrailingSlash(*prefix);
    return true;
}

// ---- Loading ----

bool ResourceManager::IsLoaded(const BaseRes* record)
{
    // The kind decides which cast is valid. Each kind has its own mark for empty: no image, a
    // sound id of -1, or no font.
    switch (record->kind) {
    case ResourceKind::Image: return static_cast<const ImageRes*>(record)->image.GetImage() != nullptr;
    case ResourceKind::Sound: return static_cast<const SoundRes*>(record)->soundId != -1;
    case ResourceKind::Font: return static_cast<const FontRes*>(record)->font != nullptr;
    }
    return false;
}

// Clears the last error and sets the cursor to the start, which LoadNextInGroup relies on. An
// unknown name creates an empty group, whose load succeeds with nothing to do.
ResourceManager::ResourceList& ResourceManager::BeginGroupLoad(const std::string& group)
{
    errorText.clear();
    failed = false;
    loadList = &groups[group];
    loadCursor = 0;
    return *loadList;
}

// Loads at most one resource per call, so a caller can do other work in between. False means
// either the end of the group or an error, and the failed flag tells which.
bool ResourceManager::LoadNextInGroup()
{
    if (failed || !loadList)
        return false;
    while (loadCursor < loadList->size()) {
        BaseRes* record = (*loadList)[loadCursor++];
        // Records already loaded are passed over within the same call, so repeating a group load
        // costs little and doesn't load anything twice.
        if (record->fromProgram || IsLoaded(record))
            continue;
        switch (record->kind) {
        case ResourceKind::Image: return LoadImageRecord(static_cast<ImageRes*>(record));
        case ResourceKind::Sound: return LoadSoundRecord(static_cast<SoundRes*>(record));
        case ResourceKind::Font: return LoadFontRecord(static_cast<FontRes*>(record));
        }
    }
    return false;
}

bool ResourceManager::LoadWholeGroup(const std::string& group)
{
    errorText.clear();
    failed = false;
    BeginGroupLoad(group);
    // The condition does all the work; the loop ends when nothing is left or something failed.
    while (LoadNextInGroup()) {
    }
    // A group counts as loaded only when it is complete, but the resources loaded before the
    // failure keep their contents.
    if (failed)
        return false;
    loadedGroups.insert(group);
    return true;
}

void ResourceManager::FreeGroup(const std::string& group)
{
    FreeRecordsOfGroup(images, group);
    FreeRecordsOfGroup(sounds, group);
    FreeRecordsOfGroup(fonts, group);
    loadedGroups.erase(group);
}

void ResourceManager::FreeRecordsOfGroup(ResourceTable& table, const std::string& group)
{
    for (auto& [id, record] : table) {
        // An empty group name matches every record in the table. The contents go, while the
        // records stay ready for another load.
        if (group.empty() || record->group == group)
            record->FreeContent();
    }
}

// Uses a second picture of the same size as the transparency of the first. It returns false
// through RecordError, and the caller then gives up the image.
bool ResourceManager::ApplyAlphaImage(ImageRes* record, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::DecodeImageFile(record->alphaImagePath, false));
    if (!alpha)
        return RecordError(FormatString("Failed to load image: %s", record->alphaImagePath.c_str()));
    if (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight())
        return RecordError(FormatString("AlphaImage size mismatch between %s and %s", record->path.c_str(),
                                        record->alphaImagePath.c_str()));
    uint32_t* pixels = image->GetPixels();
    const uint32_t* source = alpha->GetPixels();
    size_t count = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight());
    if (pixels && source) {
        for (size_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((source[i] & 0xFFu) << 24);
    }
    image->MarkBitsChanged();
    return true;
}

// Like ApplyAlphaImage, but the picture covers a single cell and is repeated over the whole grid.
bool ResourceManager::ApplyAlphaGrid(ImageRes* record, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> grid(ImageLib::DecodeImageFile(record->alphaGridPath, false));
    if (!grid)
        return RecordError(FormatString("Failed to load image: %s", record->alphaGridPath.c_str()));
    // An image of 256 by 128 with 4 columns and 2 rows needs a grid picture of 64 by 64. Division
    // rounds down, so pixels left over at the right and bottom edges keep their alpha. The counts
    // can't be zero here, as ReadImageEntry refuses that.
    const int cellWidth = image->GetWidth() / record->cols;
    const int cellHeight = image->GetHeight() / record->rows;
    if (grid->GetWidth() != cellWidth || grid->GetHeight() != cellHeight)
        return RecordError(FormatString("GridAlphaImage size mismatch between %s and %s", record->path.c_str(),
                                        record->alphaGridPath.c_str()));
    uint32_t* pixels = image->GetPixels();
    const uint32_t* source = grid->GetPixels();
    const size_t width = static_cast<size_t>(image->GetWidth());
    if (pixels && source) {
        for (int row = 0; row < record->rows; ++row) {
            for (int col = 0; col < record->cols; ++col) {
                for (int y = 0; y < cellHeight; ++y) {
                    // Finds the start of one line of a cell. With 64 by 64 cells in an image 256
                    // wide, row 1, column 3 and y 2 give (64 + 2) * 256 + 192 = 17088.
                    uint32_t* line = pixels + (static_cast<size_t>(row) * cellHeight + y) * width +
                                     static_cast<size_t>(col) * cellWidth;
                    const uint32_t* alpha = source + static_cast<size_t>(y) * cellWidth;
                    for (int x = 0; x < cellWidth; ++x)
                        line[x] = (line[x] & 0x00FFFFFFu) | ((alpha[x] & 0xFFu) << 24);
                }
            }
        }
    }
    image->MarkBitsChanged();
    return true;
}

bool ResourceManager::LoadImageRecord(ImageRes* record)
{
    bool created = false;
    ImageHandle handle;
    services->AcquireSharedImage(record->path, record->variant, static_cast<uint32_t>(record->alphaColor) & 0xFFFFFFu,
                                 created, handle);

    MemoryImage* image = handle.AsMemoryImage();
    if (!image) {
        handle.Release();
        return RecordError(FormatString("Failed to load image: %s", record->path.c_str()));
    }
    // An image that was already shared is used as it is; the alpha files are applied by the record
    // that first caused it to be created.
    if (created) {
        if ((!record->alphaImagePath.empty() && !ApplyAlphaImage(record, image)) ||
            (!record->alphaGridPath.empty() && !ApplyAlphaGrid(record, image))) {
            handle.Release();
            return false;
        }
    }

    image->UpdateAlphaFlags();
    // The record's handle now keeps the image alive, so the plain pointer stays usable after the
    // local handle is released.
    record->image = handle;
    handle.Release();

    image->purgeBits = record->purgeBits;
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    if (record->ddsurface) {
        image->UpdateAlphaFlags();
        // The surface option takes effect only without partial alpha. It then also asks for the
        // pixels to be dropped, even when the manifest didn't.
        if (!image->hasPartialAlpha) {
            if (surfaceImage)
                surfaceImage->surfaceFromBits = true;
            image->purgeBits = true;
        }
    }
    if (record->palletize) {
        // With a surface already present the image is only marked; otherwise its pixels are
        // converted to a palette now.
        if (surfaceImage && surfaceImage->surface)
            image->keepPalettized = true;
        else
            image->ConvertToPalette();
    }
    if (record->a4r4g4b4)
        image->textureFlags |= 4;
    if (record->a8r8g8b8)
        image->textureFlags |= 8;
    if (record->minSubdivide)
        image->textureFlags |= 1;

    if (record->animation.type != ImageAnimation::kNone) {
        // A shared image may already carry an animation, which is replaced. The image gets its own
        // copy, separate from the record's.
        delete image->animation;
        image->animation = new ImageAnimation(record->animation);
    }
    image->rows = record->rows;
    image->columns = record->cols;

    // Has to come after the alpha and palette steps, which work on the pixels.
    if (image->purgeBits)
        image->DiscardBits();
    OnRecordLoaded(record);
    return true;
}

// Fills the record only after the sound has loaded, so a failed attempt leaves it counting as not
// loaded.
bool ResourceManager::LoadSoundRecord(SoundRes* record)
{
    SoundManager* manager = services->GetSoundManager();
    if (!manager)
        return RecordError(FormatString("Failed to load sound: %s", record->path.c_str()));
    int32_t id = manager->FirstFreeSlot();
    if (id < 0)
        return RecordError("Out of free sound ids");
    if (!manager->LoadSoundSlot(id, record->path)) {
        // The name has no extension: the file that is there but did not load is named.
        const std::string found = manager->FindSoundFile(record->path);
        if (!found.empty())
            return RecordError(FormatString("Failed to load sound: \"%s\" is damaged", found.c_str()));
        return RecordError(FormatString("Failed to load sound: %s", record->path.c_str()));
    }
    // A negative volume means none was given, and the slot keeps its own; a pan of 0 is likewise
    // left alone.
    if (record->volume >= 0)
        manager->SetSlotVolume(id, record->volume);
    if (record->pan != 0)
        manager->SetSlotPan(id, record->pan);
    record->soundId = id;
    record->soundManager = manager;
    OnRecordLoaded(record);
    return true;
}

// Picks one of four sources: a system font, a font built on a named image, a copy of another font,
// or a descriptor that finds its own image. The result goes into the record only after the checks
// have passed.
bool ResourceManager::LoadFontRecord(FontRes* record)
{
    Font* font = nullptr;
    if (record->sysFont) {
        bool bold = record->bold;
        bool drawBoldItself = false;
        // On these systems SysFont thickens the text itself, so the bold font is not requested
        // too; otherwise both would apply.
        if (bold && IsWindows9x()) {
            bold = false;
            drawBoldItself = true;
        }
        auto* sysFont = new SysFont(record->path, record->pointSize, bold, record->italic, record->underline);
        sysFont->simulateBold = drawBoldItself;
        sysFont->drawShadow = record->shadow;
        font = sysFont;
    } else if (!record->imagePath.empty()) {
        Image* image = services->LoadImageFile(record->imagePath, true);
        if (!image)
            return RecordError(FormatString("Failed to load image: %s", record->imagePath.c_str()));
        delete record->image;
        // The record owns the image and the font uses it, so it must live until the font is
        // deleted.
        record->image = image;
        font = new ImageFont(image, record->path);
    } else if (StartsWith(record->path, "!ref:")) {
        std::string refId = record->path.substr(5);
        // Only a loaded font is found, so the original must come earlier in the group or belong to
        // one already loaded. Cloning gives this record a font of its own to delete.
        Font* original = FindFont(refId);
        if (!original)
            return RecordError("Ref font not found: " + refId);
        font = original->Clone();
    } else {
        font = new ImageFont(services->Application(), record->path);
    }

    // Constructing an image font doesn't report failure, so its data is checked here. This also
    // covers clones that are image fonts.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
        if (!imageFont->GetFontData() || !imageFont->IsLoaded()) {
            // A glyph image that failed is named: the descriptor alone points nowhere.
            std::string message = FormatString("Failed to load font: %s", record->path.c_str());
            if (imageFont->GetFontData() && !imageFont->GetFontData()->imageFailure.empty())
                message += ": " + imageFont->GetFontData()->imageFailure;
            // The same order as in FreeContent, font before image. Clearing the pointer keeps the
            // record from deleting the image a second time.
            delete font;
            delete record->image;
            record->image = nullptr;
            return RecordError(message);
        }
        if (!record->tags.empty()) {
            size_t start = 0;
            const char* separators = ", \t\r\n";
            // Splits at any run of separators: "big, red" gives "big" from 0 to 3, then "red" from
            // 5 to the end. The start then becomes npos, and the next search ends the loop.
            while ((start = record->tags.find_first_not_of(separators, start)) != std::string::npos) {
                size_t end = record->tags.find_first_of(separators, start);
                imageFont->AddTag(record->tags.substr(start, end - start));
                start = end;
            }
            imageFont->EnsureLayers();
        }
    }
    record->font = font;
    OnRecordLoaded(record);
    return true;
}

// ---- Lookups ----

Font* ResourceManager::FindFont(const std::string& id) const
{
    auto found = fonts.find(id);
    // Null stands for both an unknown id and a font that isn't loaded, and no error is recorded.
    return found == fonts.end() ? nullptr : static_cast<const FontRes*>(found->second)->font;
}

ImageHandle ResourceManager::RequireImage(const std::string& id)
{
    auto found = images.find(id);
    // A known id is not enough: the content must be loaded too, as nothing is loaded on demand
    // here.
    if (found != images.end() && IsLoaded(found->second))
        return static_cast<ImageRes*>(found->second)->image;
    // This also sets the failed flag, so LoadNextInGroup does nothing more until BeginGroupLoad
    // clears it.
    RecordError(FormatString("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(errorText);
}

// The id is good until the sound's group is freed, so it should be asked for again after a reload.
int32_t ResourceManager::RequireSound(const std::string& id)
{
    auto found = sounds.find(id);
    if (found != sounds.end() && IsLoaded(found->second))
        return static_cast<SoundRes*>(found->second)->soundId;
    RecordError(FormatString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(errorText);
}

// The record keeps ownership, so callers must not delete the font or use it after its group has
// been freed.
Font* ResourceManager::RequireFont(const std::string& id)
{
    auto found = fonts.find(id);
    if (found != fonts.end() && IsLoaded(found->second))
        return static_cast<FontRes*>(found->second)->font;
    RecordError(FormatString("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(errorText);
}

}  // namespace Lumo
