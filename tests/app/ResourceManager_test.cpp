// The resource manager over a manifest in a temporary folder, with the application's
// images and the sound manager replaced by small in-memory stand-ins.
#include "app/ResourceManager.h"

#include "app/LumoAppBase.h"
#include "audio/SoundManager.h"
#include "fonts/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "fonts/SysFont.h"

#include "resources/ImageLib.h"

#include "resources/ImageFixtures.h"
#include "resources/ResourcesTestFolder.h"

#include <map>
#include <memory>

namespace {

using Lumo::ImageHandle;
using Lumo::ResourceManager;
using Lumo::ResourceManagerException;

// Images are "files" of a given size and colour; shared images live in a table of the
// stand-in's, as they do in the application's.
class FakeServices : public Lumo::ResourceManagerServices {
public:
    ~FakeServices() override
    {
        for (auto& [key, record] : shared) {
            delete record->image;
            delete record;
        }
    }
    // The path and the variant together form the key, so one file under two variants gives two
    // images. The created flag tells the manager whether this call made the record; the alpha
    // colour is ignored here.
    void AcquireSharedImage(const std::string& path, const std::string& variant, uint32_t, bool& created,
                            ImageHandle& handle) override
    {
        auto key = std::make_pair(path, variant);
        created = shared.find(key) == shared.end();
        if (created) {
            auto* record = new Lumo::CountedImage();
            // The result is stored even when it is null. Asking for the same key again then
            // reports created as false and hands out the same record without an image.
            record->image = LoadImageFile(path, true);
            shared[key] = record;
        }
        handle = shared[key];
    }
    // A path that is not in files gives null, which is how the tests provoke a failed load. The
    // caller owns the returned image. Only loads that succeed are counted.
    Lumo::Image* LoadImageFile(const std::string& path, bool) override
    {
        auto found = files.find(path);
        if (found == files.end())
            return nullptr;
        auto* image = new Lumo::MemoryImage();
        // Each pixel is opaque with the colour 102030, so a test can tell an alpha value put in
        // later from the colour beneath it: alpha 80 gives 80102030. The cast makes the product a
        // size_t rather than an int.
        std::vector<uint32_t> pixels(static_cast<size_t>(found->second.first) * found->second.second, 0xFF102030u);
        image->SetPixels(pixels.data(), found->second.first, found->second.second, true);
        ++loads;
        return image;
    }
    bool Uses3D() override { return uses3D; }
    Lumo::SoundManager* GetSoundManager() override { return sounds; }
    Lumo::LumoAppBase* Application() override { return nullptr; }

    std::map<std::string, std::pair<int, int>> files;
    std::map<std::pair<std::string, std::string>, Lumo::CountedImage*> shared;
    Lumo::SoundManager* sounds = nullptr;
    bool uses3D = false;
    int loads = 0;
};

// Keeps what the manager asked for in three maps, so that tests can check which calls were made
// and which were left out. Unloading a sound erases its slot but leaves its volume and pan
// entries.
class FakeSoundManager : public Lumo::SoundManager {
public:
    bool HasDevice() override { return true; }
    int32_t FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSoundSlot(int32_t id, const std::string& name) override
    {
        // A name containing "missing" is the way for a test to make a sound fail to load; such a
        // name takes no slot.
        if (name.find("missing") != std::string::npos)
            return false;
        slots[id] = name;
        return true;
    }
    void UnloadSound(int32_t id) override { slots.erase(id); }
    void SetGlobalVolume(double) override {}
    bool SetSlotVolume(int32_t id, double volume) override
    {
        volumes[id] = volume;
        return true;
    }
    bool SetSlotPan(int32_t id, int32_t pan) override
    {
        pans[id] = pan;
        return true;
    }
    Lumo::SoundInstance* CreateChannel(int32_t) override { return nullptr; }
    void UnloadAllSounds() override { slots.clear(); }
    void DeleteAllChannels() override {}
    double ReadMixerWaveVolume() override { return 0; }
    void WriteMixerWaveVolume(double) override {}
    void AttachWindow(HWND, bool) override {}
    void StopAllChannels() override {}
    int32_t FirstFreeSlot() override
    {
        // Gives the lowest free id, so a slot that was unloaded is used again first. With all 256
        // taken it returns -1, the case that OutOfSoundIds sets up.
        for (int32_t id = 0; id < 256; ++id)
            if (!slots.count(id))
                return id;
        return -1;
    }
    int32_t CountLoadedSounds() override { return static_cast<int32_t>(slots.size()); }

    std::map<int32_t, std::string> slots;
    std::map<int32_t, double> volumes;
    std::map<int32_t, int32_t> pans;
};

class ResourceManagerTest : public ResourcesTestFolder {
protected:
    void SetUp() override
    {
        ResourcesTestFolder::SetUp();
        // The manager takes ownership of the services, and the raw pointer is kept so that a test
        // can still fill files or switch uses3D. It is valid only as long as the manager is.
        auto owned = std::make_unique<FakeServices>();
        services = owned.get();
        services->sounds = &soundManager;
        manager = std::make_unique<ResourceManager>(nullptr, std::move(owned));
    }
    void TearDown() override
    {
        // Destroys the manager, and the services with it, before the base fixture's own teardown.
        // The pointer in services must not be used after this.
        manager.reset();
        ResourcesTestFolder::TearDown();
    }
    // Reads a manifest whose sections are `sections`.
    bool Read(const std::string& sections)
    {
        // Wraps the sections in the root element, so a caller passes only Resources elements. Each
        // call overwrites data.xml but reads into the same manager, whose earlier records may
        // still be there.
        WriteFile("data.xml", "<ResourceManifest>\n" + sections + "</ResourceManifest>\n");
        return manager->ReadManifest("data.xml");
    }
    ResourceManager::ImageRes* Image(const std::string& id)
    {
        // Returns null for an unknown id, so tests can check for absence without adding an entry.
        // The static cast relies on this table holding image records alone; the sound and font
        // lookups below rely on the same for theirs.
        auto found = manager->Images().find(id);
        return found == manager->Images().end() ? nullptr : static_cast<ResourceManager::ImageRes*>(found->second);
    }
    ResourceManager::SoundRes* Sound(const std::string& id)
    {
        auto found = manager->Sounds().find(id);
        return found == manager->Sounds().end() ? nullptr : static_cast<ResourceManager::SoundRes*>(found->second);
    }
    ResourceManager::FontRes* Font(const std::string& id)
    {
        auto found = manager->Fonts().find(id);
        return found == manager->Fonts().end() ? nullptr : static_cast<ResourceManager::FontRes*>(found->second);
    }
    static void WriteTga(const std::string& path, int width, int height, uint32_t pixel)
    {
        // A bare file name has an empty parent, and there is then no folder to create.
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder);
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // to its own checks.
        ASSERT_TRUE(ImageFixtures::Save(
            path,
            ImageFixtures::Tga(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel))));
    }

    FakeServices* services = nullptr;
    FakeSoundManager soundManager;
    // Declared after soundManager and so destroyed before it: the sound manager the services point
    // to outlives the resource manager even if TearDown did not run.
    std::unique_ptr<ResourceManager> manager;
};

TEST_F(ResourceManagerTest, DefaultsPrefixPathsAndIdsAcrossSections)
{
    ASSERT_TRUE(
        Read("<Resources id=\"Game\">\n"
             "  <SetDefaults path=\"data\" idprefix=\"IMAGE_\"/>\n"
             "  <Image path=\"images/ball.png\"/>\n"
             "  <Image id=\"named\" path=\"dir\\sub.x/noext\"/>\n"
             "  <SetDefaults path=\"data/\" idprefix=\"SOUND_/\"/>\n"
             "  <Sound path=\"snd/pop.ogg\"/>\n"
             "</Resources>\n"
             "<Resources id=\"GAME\">\n"
             "  <Image id=\"ball\" path=\"!program\"/>\n"
             "  <SetDefaults path=\"\" idprefix=\"\"/>\n"
             "  <Image id=\"BALL\" path=\"x\"/>\n"
             "  <Font id=\"f\" path=\"!sys:Sans Serif\" size=\"12\" bold=\"\"/>\n"
             "  <Font id=\"g\" path=\"!ref:f\" image=\"glyphs\" tags=\"a, b\"/>\n"
             "</Resources>\n"));

    // Without an id, the name comes from the path less its folders and extension, with the prefix
    // in front: images/ball.png becomes ball and then IMAGE_ball.
    ASSERT_NE(Image("IMAGE_ball"), nullptr);
    EXPECT_EQ(Image("IMAGE_ball")->path, "data/images/ball.png");
    // The default path "data" gets a slash when joined, while "data/" below does not get a second
    // one. The dot in the folder name sub.x is not taken for an extension.
    EXPECT_EQ(Image("IMAGE_named")->path, "data/dir\\sub.x/noext");
    // The prefix was written as SOUND_/ in the manifest, and its closing slash does not reach the
    // id.
    EXPECT_EQ(Sound("SOUND_pop")->path, "data/snd/pop.ogg");
    // The second section keeps the defaults until it sets new ones.
    EXPECT_TRUE(Image("SOUND_ball")->fromProgram);
    // A path of !program marks an image the program supplies, so the default folder is not put in
    // front of it.
    EXPECT_EQ(Image("SOUND_ball")->path, "!program");
    // The joining slash is added even though the default path was set to nothing, which turns x
    // into /x.
    EXPECT_EQ(Image("BALL")->path, "/x");
    EXPECT_EQ(Image("BALL")->group, "GAME");
    // The !sys: marker is taken off and remembered in sysFont, whereas the !ref: marker of the
    // next font stays in its path.
    EXPECT_EQ(Font("f")->path, "Sans Serif");
    EXPECT_TRUE(Font("f")->sysFont && Font("f")->bold && !Font("f")->italic);
    EXPECT_EQ(Font("f")->pointSize, 12);
    EXPECT_EQ(Font("g")->path, "!ref:f");
    // A font's image path is stored as written. Had the defaults been applied it would read
    // /glyphs, as the image above reads /x.
    EXPECT_EQ(Font("g")->imagePath, "glyphs");
    EXPECT_EQ(Font("g")->attributes.at("tags"), "a, b");

    // Game and GAME are one group, in declaration order.
    ASSERT_EQ(manager->Groups().size(), 1u);
    // Taking the first group is enough because the line above proved there is just one. Its list
    // mixes images, sounds and fonts, which is what lets a font refer to one declared earlier.
    const ResourceManager::ResourceList& list = manager->Groups().begin()->second;
    std::vector<std::string> ids;
    for (const auto* record : list)
        ids.push_back(record->id);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"IMAGE_ball", "IMAGE_named", "SOUND_pop", "SOUND_ball", "BALL", "f", "g"}));
}

TEST_F(ResourceManagerTest, ImageAttributes)
{
    ASSERT_TRUE(
        Read("<Resources id=\"G\">\n"
             "  <Image id=\"plain\" path=\"p\"/>\n"
             "  <Image id=\"flags\" path=\"p\" nopal=\"\" noalpha=\"no\" a4r4g4b4=\"\" a8r8g8b8=\"\" ddsurface=\"\""
             " minsubdivide=\"\" nobits2d=\"\" alphaimage=\"a\" alphagrid=\"\" alphacolor=\"FF00A0\" variant=\"V\"/>\n"
             "  <Image id=\"only3d\" path=\"p\" nobits3d=\"\"/>\n"
             "  <Image id=\"anim\" path=\"p\" rows=\"4\" cols=\"1\" anim=\"PingPong\" framedelay=\"5\"/>\n"
             "  <Image id=\"map\" path=\"p\" cols=\"3\" anim=\"loop\" framedelay=\"2\" begindelay=\"7\""
             " perframedelay=\"1,,4\" framemap=\"2,0\"/>\n"
             "</Resources>\n"));

    const auto* plain = Image("plain");
    // These are the values of an image that names no attributes: palette and alpha allowed, bits
    // kept, and white as the alpha colour.
    EXPECT_TRUE(plain->palletize && plain->alphaAllowed && !plain->purgeBits && !plain->ddsurface);
    EXPECT_EQ(plain->alphaColor, 0xFFFFFF);
    EXPECT_EQ(plain->animation.type, Lumo::ImageAnimation::kNone);

    const auto* flags = Image("flags");
    // Flags count by being present, not by their value: noalpha="no" forbids alpha just as an
    // empty noalpha would.
    EXPECT_FALSE(flags->palletize || flags->alphaAllowed);
    EXPECT_TRUE(flags->a4r4g4b4 && flags->a8r8g8b8 && flags->ddsurface && flags->minSubdivide);
    EXPECT_TRUE(flags->purgeBits);  // nobits2d without 3D
    // The services report no 3D, so nobits3d has no effect here. NoBits3DCountsOnlyWith3D checks
    // the opposite setting.
    EXPECT_FALSE(Image("only3d")->purgeBits);
    EXPECT_EQ(flags->alphaImagePath, "a");
    EXPECT_EQ(flags->alphaGridPath, "");  // an empty value names no file
    EXPECT_EQ(flags->alphaColor, 0xFF00A0);
    EXPECT_EQ(flags->variant, "V");

    const auto& anim = Image("anim")->animation;
    EXPECT_EQ(anim.type, Lumo::ImageAnimation::kPingPong);
    // Four cels run forward as 0, 1, 2, 3 and back as 2, 1. Neither end is shown twice when the
    // sequence repeats. That makes 6 frames of 5 each, a total duration of 30.
    EXPECT_EQ(anim.frameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(anim.totalDuration, 30);

    const auto& map = Image("map")->animation;
    EXPECT_EQ(map.type, Lumo::ImageAnimation::kLoop);
    // An explicit frame map replaces the natural order. The image has three columns, but the
    // animation has the two frames that the map names, in its order.
    EXPECT_EQ(map.frameMap, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(map.frameCount, 2);

    std::vector<int32_t> list;
    ResourceManager::ParseIntList("", list);
    EXPECT_EQ(list, (std::vector<int32_t>{0}));
    // The list still holds the result of the first call and is replaced, not added to. Spaces
    // after a comma are skipped, and an entry that is not a number reads as 0.
    ResourceManager::ParseIntList("3, 12,x", list);
    EXPECT_EQ(list, (std::vector<int32_t>{3, 12, 0}));
}

TEST_F(ResourceManagerTest, NoBits3DCountsOnlyWith3D)
{
    // Must be set before the manifest is read, because the choice to purge the bits is made there
    // and kept in the record.
    services->uses3D = true;
    ASSERT_TRUE(
        Read("<Resources id=\"G\"><Image id=\"a\" path=\"p\" nobits3d=\"\"/>"
             "<Image id=\"b\" path=\"p\" nobits2d=\"\"/></Resources>"));
    EXPECT_TRUE(Image("a")->purgeBits);
    EXPECT_FALSE(Image("b")->purgeBits);
}

TEST_F(ResourceManagerTest, SoundVolumeAndPan)
{
    ASSERT_TRUE(
        Read("<Resources id=\"G\"><Sound id=\"a\" path=\"a\"/>"
             "<Sound id=\"b\" path=\"b\" volume=\"0.25\" pan=\"-300\"/></Resources>"));
    // A volume of -1 marks one that was not given, since 0 is a real volume. Pan has no such mark:
    // its default of 0 is the same as an explicit 0.
    EXPECT_EQ(Sound("a")->volume, -1.0);
    EXPECT_EQ(Sound("a")->pan, 0);
    EXPECT_EQ(Sound("b")->volume, 0.25);
    EXPECT_EQ(Sound("b")->pan, -300);
    EXPECT_EQ(Sound("a")->soundId, -1);
}

TEST_F(ResourceManagerTest, ManifestErrors)
{
    struct Case {
        std::string document;
        std::string error;
    };
    const std::string file = " in File 'data.xml'";
    const std::string grid = "Image rows and cols must be at least 1.";
    // The documents are left unclosed on purpose in most rows, as reading ends at the first error.
    // Line numbers start at 1 and count an XML declaration. The duplicate row clashes because
    // y/x.png yields the id x as well, and cols="two" is refused like a number below 1.
    const std::vector<Case> cases = {
        {"", "Expecting ResourceManifest tag on Line 1" + file},
        {"<?xml version=\"1.0\"?>\n<Manifest/>\n", "Expecting ResourceManifest tag on Line 2" + file},
        {"<ResourceManifest>\n<Resources>\n", "No id specified. on Line 2" + file},
        {"<ResourceManifest>\n<Stuff/>", "Invalid Section 'Stuff' on Line 2" + file},
        {"<ResourceManifest>hello<Resources id=\"a\"/>", "Element Not Expected 'hello' on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\"><Sub/></Image>",
         "Unexpected element found. on Line 2" + file},
        {"<ResourceManifest><Resources id=\"a\">\n<Sound id=\"s\"/>", "No path specified. on Line 2" + file},
        {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\"/>\n<Image path=\"y/x.png\"/>",
         "Resource already defined. on Line 3" + file},
        {"<ResourceManifest><Resources id=\"a\"><Image path=\"x\" anim=\"bounce\"/>",
         "Invalid animation type. on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\"><Font path=\"!sys:Serif\" size=\"0\"/>",
         "SysFont needs point size on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\"><Font path=\"!sys:Serif\"/>",
         "SysFont needs point size on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\"><Thing/>", "Invalid Section 'Thing' on Line 1" + file},
        // A cel grid needs at least one row and one column; the first bad record stops the read.
        {"<ResourceManifest><Resources id=\"a\"><Image path=\"x\" rows=\"0\"/>", grid + " on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\"><Image path=\"x\" cols=\"-2\"/>", grid + " on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\"><Image path=\"x\" rows=\"2\" cols=\"two\"/>",
         grid + " on Line 1" + file},
        {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" rows=\"-1\" anim=\"loop\"/>\n"
         "<Image path=\"y\" anim=\"bounce\"/>",
         grid + " on Line 2" + file},
    };
    for (const Case& c : cases) {
        // Each case needs its own manager, because a manager that has failed keeps its error and
        // would report it for the next document too.
        ResourceManager fresh(nullptr, std::make_unique<FakeServices>());
        WriteFile("data.xml", c.document);
        EXPECT_FALSE(fresh.ReadManifest("data.xml")) << c.document;
        EXPECT_TRUE(fresh.Failed());
        EXPECT_EQ(fresh.ErrorMessage(), c.error) << c.document;
    }

    ResourceManager missing(nullptr, std::make_unique<FakeServices>());
    EXPECT_FALSE(missing.ReadManifest("nothing.xml"));
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(missing.ErrorMessage().rfind("Resource file not found: nothing.xml", 0), 0u) << missing.ErrorMessage();
}

TEST_F(ResourceManagerTest, SameIdInTwoKindsAndCaseDifferentIds)
{
    ASSERT_TRUE(
        Read("<Resources id=\"a\"><Image id=\"x\" path=\"x\"/><Sound id=\"x\" path=\"x\"/>"
             "<Image id=\"X\" path=\"x\"/></Resources>"));
    // Ids differ by case, so x and X are two images, although group names do not. A sound may
    // share an image's id because each kind has its own table.
    EXPECT_EQ(manager->Images().size(), 2u);
    EXPECT_EQ(manager->Sounds().size(), 1u);
    // A failing record after the common attributes stays declared.
    EXPECT_FALSE(Read("<Resources id=\"b\"><Image id=\"bad\" path=\"x\" anim=\"?\"/></Resources>"));
    EXPECT_NE(Image("bad"), nullptr);
}

TEST_F(ResourceManagerTest, LoadsGroupsAndSharesImages)
{
    services->files = {{"data/a", {8, 4}}, {"data/b", {2, 2}}};
    WriteTga("data/alpha.tga", 8, 4, 0x00000080u);
    ASSERT_TRUE(
        Read("<Resources id=\"One\"><SetDefaults path=\"data\"/>"
             "<Image id=\"a\" path=\"a\" alphaimage=\"alpha\" nopal=\"\" rows=\"2\" cols=\"2\""
             " anim=\"once\" framedelay=\"3\" a8r8g8b8=\"\"/>"
             "<Image id=\"prog\" path=\"!program\"/>"
             "<Sound id=\"s\" path=\"s\" volume=\"0\" pan=\"0\"/>"
             "<Sound id=\"t\" path=\"t\" pan=\"25\"/></Resources>"
             "<Resources id=\"Two\"><SetDefaults path=\"data\"/>"
             "<Image id=\"a2\" path=\"a\" alphaimage=\"missing\"/><Image id=\"b\" path=\"b\"/></Resources>"));

    // Record by record: one call per record that needs loading.
    manager->BeginGroupLoad("one");
    int calls = 0;
    while (manager->LoadNextInGroup())
        ++calls;
    // The group has four records, and the image supplied by the program is passed over, which
    // leaves one image and two sounds.
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(manager->Failed()) << manager->ErrorMessage();
    // Going through a group record by record does not mark it as loaded; LoadWholeGroup does so
    // further down.
    EXPECT_TRUE(manager->LoadedGroups().empty());

    Lumo::MemoryImage* image = Image("a")->image.AsMemoryImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixels()[5], 0x80102030u);
    EXPECT_TRUE(image->hasPartialAlpha);
    EXPECT_EQ(image->rows, 2);
    EXPECT_EQ(image->columns, 2);
    ASSERT_NE(image->animation, nullptr);
    EXPECT_EQ(image->animation->type, Lumo::ImageAnimation::kOnce);
    EXPECT_EQ(image->textureFlags, 8u);
    EXPECT_FALSE(image->InPaletteForm());

    int32_t s = manager->RequireSound("s");
    int32_t t = manager->RequireSound("t");
    EXPECT_NE(s, t);
    // Sound s asked for volume 0, which is passed on because only a negative volume means unset.
    // Sound t named none, so no call was made for it.
    EXPECT_EQ(soundManager.volumes, (std::map<int32_t, double>{{s, 0.0}}));
    // The explicit pan of 0 on s cannot be told from the default and causes no call, so t's 25
    // stands alone.
    EXPECT_EQ(soundManager.pans, (std::map<int32_t, int32_t>{{t, 25}}));

    // An image supplied by the program is declared but has nothing in it until the program sets
    // it, and asking for it throws. The error this leaves behind does not stop the group load that
    // follows.
    EXPECT_THROW(manager->RequireImage("prog"), ResourceManagerException);
    EXPECT_EQ(manager->ErrorMessage(), "Image resource not found: prog");

    // The second group shares the loaded image: its alpha image is not read again.
    EXPECT_TRUE(manager->LoadWholeGroup("TWO")) << manager->ErrorMessage();
    // One load for data/a and one for data/b. Had a2 loaded its own copy of data/a, the count
    // would be 3.
    EXPECT_EQ(services->loads, 2);
    EXPECT_EQ(Image("a2")->image.GetImage(), image);
    // Image b has no nopal attribute and its single colour fits a palette, so it is converted;
    // image a kept its full pixels because of nopal.
    EXPECT_TRUE(Image("b")->image.AsMemoryImage()->InPaletteForm());
    EXPECT_EQ(manager->LoadedGroups().count("two"), 1u);

    // Loaded already, or never declared: true at once.
    EXPECT_TRUE(manager->LoadWholeGroup("Two"));
    EXPECT_TRUE(manager->LoadWholeGroup("Nowhere"));
    // A group that was never declared counts as loaded with nothing in it, and its name is
    // remembered like the others.
    EXPECT_EQ(manager->LoadedGroups().count("nowhere"), 1u);
    EXPECT_EQ(services->loads, 2);

    ImageHandle handle = manager->RequireImage("b");
    EXPECT_EQ(handle.GetImage(), Image("b")->image.GetImage());
    // One reference belongs to the record and one to the handle just returned. The caller has to
    // release its own, as the next line does.
    EXPECT_EQ(handle.shared->refCount, 2);
    handle.Release();

    // Frees the images and sounds of this group alone. The record a2 in group Two holds its own
    // reference to the image it shares with a.
    manager->FreeGroup("One");
    EXPECT_EQ(Image("a")->image.GetImage(), nullptr);
    EXPECT_NE(Image("b")->image.GetImage(), nullptr);
    EXPECT_EQ(soundManager.slots.size(), 0u);
    EXPECT_EQ(manager->LoadedGroups().count("Two"), 1u);
    // An empty name is not limited to one group: the image of group Two goes as well.
    manager->FreeGroup("");
    EXPECT_EQ(Image("b")->image.GetImage(), nullptr);
    EXPECT_THROW(manager->RequireSound("s"), ResourceManagerException);
    EXPECT_EQ(manager->ErrorMessage(), "Sound resource not found: s");
}

TEST_F(ResourceManagerTest, LoadFailuresStopTheGroup)
{
    struct Case {
        std::string section;
        std::string error;
    };
    // The image wide is 256 x 64, so with four columns a cell is 64 x 64 and this 32 x 32 grid
    // cannot match. The 4 x 4 file below fails against the whole image in the same way.
    WriteTga("grid.tga", 32, 32, 0xFFu);
    WriteTga("small.tga", 4, 4, 0xFFu);
    // Records load in the order they are declared, so a reference to a font further down finds
    // nothing yet. A font's image is loaded before its widths file: w.txt is never written here,
    // and still noimage is the one reported.
    const std::vector<Case> cases = {
        {"<Image id=\"i\" path=\"nofile\"/>", "Failed to load image: nofile"},
        {"<Image id=\"i\" path=\"wide\" cols=\"4\" alphagrid=\"grid\"/>",
         "GridAlphaImage size mismatch between wide and grid"},
        {"<Image id=\"i\" path=\"wide\" alphaimage=\"small\"/>", "AlphaImage size mismatch between wide and small"},
        {"<Image id=\"i\" path=\"wide\" alphaimage=\"none\"/>", "Failed to load image: none"},
        {"<Sound id=\"s\" path=\"missing\"/>", "Failed to load sound: missing"},
        {"<Font id=\"f\" path=\"!ref:later\"/><Font id=\"later\" path=\"w.txt\" image=\"glyphs\"/>",
         "Ref font not found: later"},
        {"<Font id=\"f\" path=\"w.txt\" image=\"noimage\"/>", "Failed to load image: noimage"},
        {"<Font id=\"f\" path=\"nowidths.txt\" image=\"glyphs\"/>", "Failed to load font: nowidths.txt"},
        {"<Font id=\"f\" path=\"nodescriptor.txt\"/>", "Failed to load font: nodescriptor.txt"},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<FakeServices>();
        owned->files = {{"wide", {256, 64}}, {"glyphs", {20, 8}}};
        owned->sounds = &soundManager;
        ResourceManager fresh(nullptr, std::move(owned));
        // The sound placed last would load without trouble, so its absence later shows that the
        // group really stopped at the failing record.
        WriteFile("data.xml", "<ResourceManifest><Resources id=\"G\">" + c.section +
                                  "<Sound id=\"after\" path=\"after\"/></Resources></ResourceManifest>");
        ASSERT_TRUE(fresh.ReadManifest("data.xml")) << fresh.ErrorMessage();
        EXPECT_FALSE(fresh.LoadWholeGroup("G")) << c.section;
        EXPECT_EQ(fresh.ErrorMessage(), c.error);
        // After a failure the step call keeps returning false instead of going on with the next
        // record.
        EXPECT_FALSE(fresh.LoadNextInGroup());
        EXPECT_TRUE(fresh.LoadedGroups().empty());
        EXPECT_THROW(fresh.RequireSound("after"), ResourceManagerException);
        // The lookup carries the first error of the load, not its own.
        EXPECT_EQ(fresh.ErrorMessage(), c.error);
    }
}

TEST_F(ResourceManagerTest, AlphaGridFillsEveryCell)
{
    services->files = {{"wide", {256, 64}}};
    std::vector<uint32_t> cell(64 * 64);
    // The period of 251 does not divide the 64 pixels of a row, so neighbouring rows and columns
    // hold different values and a shifted copy would show. Values stay below 256 and fit the low
    // byte that is used as alpha.
    for (size_t i = 0; i < cell.size(); ++i)
        cell[i] = static_cast<uint32_t>(i % 251);
    ASSERT_TRUE(ImageFixtures::Save("grid.tga", ImageFixtures::Tga(64, 64, cell)));
    ASSERT_TRUE(
        Read("<Resources id=\"G\"><Image id=\"w\" path=\"wide\" cols=\"4\" alphagrid=\"grid\" nopal=\"\"/>"
             "</Resources>"));
    ASSERT_TRUE(manager->LoadWholeGroup("G")) << manager->ErrorMessage();
    const uint32_t* pixels = Image("w")->image.AsMemoryImage()->GetPixels();
    for (int col = 0; col < 4; ++col) {
        for (int y : {0, 17, 63}) {
            for (int x : {0, 5, 63}) {
                // For x = 5, y = 17 the cell index is 17 * 64 + 5 = 1093, and 1093 % 251 = 89, or
                // 59 in hex. The pixel must be 59102030 in each column; in column 1 it lies at 17
                // * 256 + 64 + 5 = 4421.
                uint32_t expected = (cell[static_cast<size_t>(y) * 64 + x] & 0xFFu) << 24 | 0x102030u;
                EXPECT_EQ(pixels[y * 256 + col * 64 + x], expected) << col << "," << x << "," << y;
            }
        }
    }
}

TEST_F(ResourceManagerTest, FontsFromWidthsFilesReferencesAndTags)
{
    services->files = {{"glyphs", {20, 8}}};
    WriteFile("w.txt", "3 7\nA 4\nB 5\n");
    ASSERT_TRUE(
        Read("<Resources id=\"G\"><Font id=\"base\" path=\"w.txt\" image=\"glyphs\" tags=\"bold, x\tbold\"/>"
             "<Font id=\"copy\" path=\"!ref:base\"/></Resources>"));
    ASSERT_TRUE(manager->LoadWholeGroup("G")) << manager->ErrorMessage();
    auto* base = dynamic_cast<Lumo::ImageFont*>(manager->RequireFont("base"));
    ASSERT_NE(base, nullptr);
    // Tags are split at commas, spaces and tabs, turned to upper case and kept once each, so the
    // second bold disappears.
    EXPECT_EQ(base->tags, (std::vector<std::string>{"BOLD", "X"}));
    EXPECT_EQ(manager->FindFont("copy") == nullptr, false);
    // A reference gives a font object of its own that shares the glyph data with its source, as
    // the next line shows. Settings on one are thus separate from the other, and the data must
    // outlive both.
    EXPECT_NE(manager->FindFont("copy"), base);
    EXPECT_EQ(dynamic_cast<Lumo::ImageFont*>(manager->FindFont("copy"))->GetFontData(), base->GetFontData());
    EXPECT_EQ(manager->FindFont("nothing"), nullptr);

    // Freeing a group drops the fonts but keeps their records, which is why the lookup gives null
    // while the declaration can be loaded again below. FindFont reports absence by null and
    // RequireFont by throwing.
    manager->FreeGroup("G");
    EXPECT_EQ(manager->FindFont("base"), nullptr);
    EXPECT_EQ(Font("base")->image, nullptr);
    EXPECT_THROW(manager->RequireFont("base"), ResourceManagerException);
    EXPECT_EQ(manager->ErrorMessage(), "Font resource not found: base");
    // Freed records load again.
    EXPECT_TRUE(manager->LoadWholeGroup("G"));
    EXPECT_NE(manager->FindFont("copy"), nullptr);
}

TEST_F(ResourceManagerTest, SystemFontTakesItsFlags)
{
    ASSERT_TRUE(
        Read("<Resources id=\"G\"><Font id=\"s\" path=\"!sys:Sans\" size=\"14\" bold=\"\" shadow=\"\"/>"
             "</Resources>"));
    ASSERT_TRUE(manager->LoadWholeGroup("G")) << manager->ErrorMessage();
    auto* font = dynamic_cast<Lumo::SysFont*>(manager->RequireFont("s"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->drawShadow);
    // Asking for bold does not switch on simulated bold; the shadow flag, by contrast, is set on
    // the font itself.
    EXPECT_FALSE(font->simulateBold);
}

TEST_F(ResourceManagerTest, OutOfSoundIds)
{
    for (int32_t id = 0; id < 256; ++id)
        soundManager.slots[id] = "taken";
    ASSERT_TRUE(Read("<Resources id=\"G\"><Sound id=\"s\" path=\"s\"/></Resources>"));
    EXPECT_FALSE(manager->LoadWholeGroup("G"));
    EXPECT_EQ(manager->ErrorMessage(), "Out of free sound ids");
}

}  // namespace

namespace {

// The application's own manager: images come from the application's shared table.
TEST_F(ResourceManagerTest, ApplicationImagesAreSharedThroughItsTable)
{
    Lumo::LumoAppBase app;
    WriteTga("pics/pic.tga", 4, 2, 0xFF00FF00u);
    WriteFile("data.xml",
              "<ResourceManifest><Resources id=\"A\"><SetDefaults path=\"pics\"/>"
              "<Image id=\"one\" path=\"pic\" nopal=\"\"/></Resources>"
              "<Resources id=\"B\"><Image id=\"two\" path=\"PIC\"/></Resources></ResourceManifest>");
    Lumo::ResourceManager& resources = *app.resourceManager;
    ASSERT_TRUE(resources.ReadManifest("data.xml")) << resources.ErrorMessage();
    ASSERT_TRUE(resources.LoadWholeGroup("A")) << resources.ErrorMessage();
    ASSERT_TRUE(resources.LoadWholeGroup("B")) << resources.ErrorMessage();

    ImageHandle one = resources.RequireImage("one");
    ImageHandle two = resources.RequireImage("two");
    ASSERT_NE(one.GetImage(), nullptr);
    // Group B keeps the default path pics from group A, so its file is pics/PIC. The shared table
    // ignores case in paths, and both records get the same image.
    EXPECT_EQ(one.GetImage(), two.GetImage());
    EXPECT_EQ(one.GetImage()->GetWidth(), 4);
    EXPECT_EQ(app.sharedImages.size(), 1u);
    // The handles point into the application's table, so they are released while the application
    // still exists.
    one.Release();
    two.Release();
}

// A record's alpha colour reaches the decoder of an image found only as its alpha file,
// through the application's table, and stays with that record.
TEST_F(ResourceManagerTest, AlphaColourOfARecordReachesTheApplicationsDecoder)
{
    Lumo::LumoAppBase app;
    // There is no ghost.tga: the file with the leading underscore is all there is, and the image
    // is built from it. Its low byte, 40, serves as alpha and the colour has to come from the
    // record.
    WriteTga("pics/_ghost.tga", 2, 2, 0xFF000040u);
    WriteTga("pics/_shade.tga", 2, 2, 0xFF000020u);
    WriteFile("data.xml",
              "<ResourceManifest><Resources id=\"A\"><SetDefaults path=\"pics/\"/>"
              "<Image id=\"red\" path=\"ghost\" alphacolor=\"FF0000\" nopal=\"\"/>"
              "<Image id=\"white\" path=\"shade\" nopal=\"\"/></Resources></ResourceManifest>");
    Lumo::ResourceManager& resources = *app.resourceManager;
    ASSERT_TRUE(resources.ReadManifest("data.xml")) << resources.ErrorMessage();
    ASSERT_TRUE(resources.LoadWholeGroup("A")) << resources.ErrorMessage();

    ImageHandle red = resources.RequireImage("red");
    ImageHandle white = resources.RequireImage("white");
    auto* redImage = dynamic_cast<Lumo::MemoryImage*>(red.GetImage());
    auto* whiteImage = dynamic_cast<Lumo::MemoryImage*>(white.GetImage());
    ASSERT_TRUE(redImage && whiteImage);
    // Alpha 40 from the file is joined with the record's colour FF0000. The second image names no
    // colour and gets the default white with its own alpha of 20, so red has not carried over.
    EXPECT_EQ(redImage->GetPixels()[0], 0x40FF0000u);
    EXPECT_EQ(whiteImage->GetPixels()[0], 0x20FFFFFFu);
    red.Release();
    white.Release();
}

}  // namespace
