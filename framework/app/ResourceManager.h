#pragma once
// The resource manager: reads the XML resource manifest into records of images, sounds
// and fonts, filed by id per kind and listed by named group; loads groups whole or one
// record per call, drops them again, and hands loaded objects out by id.
//
// Manifest vocabulary: a ResourceManifest root holding Resources sections (id = group
// name) of Image, Sound, Font and SetDefaults elements. Nothing is loaded while the
// manifest is read. The manager has no lock: while one thread loads a group record by
// record, nothing else may use it.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ImageAnimation.h"
#include "graphics/ImageHandle.h"
#include "app/ResourceManagerServices.h"
#include "resources/XMLParser.h"

namespace Lumo {

class Font;
class Image;
class LumoAppBase;
class MemoryImage;
class SoundManager;

enum class ResourceKind : int32_t { Image = 0, Sound = 1, Font = 2 };

// Case-insensitive "less than" of the C library's comparison.
bool StringLessNoCase(const std::string& a, const std::string& b);

struct StringLessNoCaseOrder {
    bool operator()(const std::string& a, const std::string& b) const { return StringLessNoCase(a, b); }
};

// Thrown by the lookups; carries the manager's error text at the moment of the throw.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : text(std::move(text)) {}
    const char* what() const noexcept override { return text.c_str(); }

    std::string text;
};

class ResourceManager {
public:
    struct BaseRes {
        BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        // Drops what loading made; the record stays declared and may load again.
        virtual void FreeContent() {}

        ResourceKind kind = ResourceKind::Image;
        std::string id;
        std::string group;
        std::string path;
        // The declaring element's attributes, for readers of attributes not known here.
        XMLItem::AttributeMap attributes;
        // "!program": the program supplies the resource; loading skips it.
        bool fromProgram = false;
    };

    struct ImageRes : BaseRes {
        ImageRes() { kind = ResourceKind::Image; }
        void FreeContent() override;

        ImageHandle image;
        std::string alphaImagePath;
        std::string alphaGridPath;
        std::string variant;
        bool alphaAllowed = true;
        bool palletize = true;
        bool a4r4g4b4 = false;
        bool a8r8g8b8 = false;
        bool ddsurface = false;
        bool purgeBits = false;
        bool minSubdivide = false;
        int32_t alphaColor = 0xFFFFFF;
        int32_t rows = 1;
        int32_t cols = 1;
        ImageAnimation animation;
    };

    struct SoundRes : BaseRes {
        SoundRes() { kind = ResourceKind::Sound; }
        void FreeContent() override;

        int32_t soundId = -1;
        double volume = -1.0;  // below 0: not given
        int32_t pan = 0;       // 0: not given
        // The manager the id was loaded into; null while not loaded.
        SoundManager* soundManager = nullptr;
    };

    struct FontRes : BaseRes {
        FontRes() { kind = ResourceKind::Font; }
        ~FontRes() override;
        void FreeContent() override;

        Font* font = nullptr;    // owned
        Image* image = nullptr;  // owned: the glyph image a font was made from
        std::string imagePath;
        std::string tags;
        bool sysFont = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool shadow = false;
        int32_t pointSize = 0;
    };

    // Ids are compared case-sensitively, group names case-insensitively.
    using ResourceTable = std::map<std::string, BaseRes*>;
    using ResourceList = std::vector<BaseRes*>;
    using GroupTable = std::map<std::string, ResourceList, StringLessNoCaseOrder>;

    // Longest tags text kept from a manifest; a longer one is cut to it.
    static constexpr size_t kMaxTagsLength = 1023;

    explicit ResourceManager(LumoAppBase* app);
    // With services of the caller's (tests, tools); app may then be null.
    ResourceManager(LumoAppBase* app, std::unique_ptr<ResourceManagerServices> services);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // ---- Manifest ----
    virtual bool ReadCommonAttributes(const XMLItem& element, BaseRes* record, ResourceTable& table);
    virtual bool ReadSoundEntry(const XMLItem& element);
    virtual bool ReadImageEntry(const XMLItem& element);
    virtual bool ReadFontEntry(const XMLItem& element);
    virtual bool ReadDefaultsEntry(const XMLItem& element);
    virtual bool ReadGroupSection();

    // ---- Loading ----
    virtual void FreeGroup(const std::string& group);
    virtual void FreeRecordsOfGroup(ResourceTable& table, const std::string& group);
    virtual bool LoadImageRecord(ImageRes* record);
    virtual bool LoadFontRecord(FontRes* record);
    virtual bool LoadSoundRecord(SoundRes* record);
    virtual ~ResourceManager();
    virtual bool LoadNextInGroup();
    virtual void OnRecordLoaded(BaseRes* /*record*/) {}
    virtual ResourceList& BeginGroupLoad(const std::string& group);
    virtual bool LoadWholeGroup(const std::string& group);
    virtual ImageHandle RequireImage(const std::string& id);
    virtual int32_t RequireSound(const std::string& id);
    virtual Font* RequireFont(const std::string& id);

    // Reads one manifest; records accumulate over several. True when no error was
    // recorded.
    bool ReadManifest(const std::string& fileName);
    // A copy of the error text of the first failure (empty when none).
    std::string ErrorMessage() const { return errorText; }
    bool Failed() const { return failed; }
    // The font of a loaded record, or null.
    Font* FindFont(const std::string& id) const;
    // Records a failure (only the first is kept); always false.
    bool RecordError(const std::string& text);
    // The decimal values of the comma-separated parts (atoi each; "" gives one 0).
    static void ParseIntList(const std::string& text, std::vector<int32_t>& list);

    // ---- Tables (read by derived managers and tests) ----
    const ResourceTable& Images() const { return images; }
    const ResourceTable& Sounds() const { return sounds; }
    const ResourceTable& Fonts() const { return fonts; }
    const GroupTable& Groups() const { return groups; }
    const std::set<std::string, StringLessNoCaseOrder>& LoadedGroups() const { return loadedGroups; }

protected:
    void ReadManifestSections();
    bool ApplyAlphaImage(ImageRes* record, MemoryImage* image);
    bool ApplyAlphaGrid(ImageRes* record, MemoryImage* image);
    static bool IsLoaded(const BaseRes* record);

    LumoAppBase* app = nullptr;
    std::unique_ptr<ResourceManagerServices> services;
    ResourceTable images;
    ResourceTable sounds;
    ResourceTable fonts;
    GroupTable groups;
    std::set<std::string, StringLessNoCaseOrder> loadedGroups;
    std::string errorText;
    bool failed = false;

    // While a manifest is read.
    XMLParser* parser = nullptr;
    std::string currentGroupName;
    ResourceList* currentGroupList = nullptr;
    std::string defaultPath;
    std::string defaultIdPrefix;

    // While a group loads.
    ResourceList* loadList = nullptr;
    size_t loadCursor = 0;
};

}  // namespace Lumo
