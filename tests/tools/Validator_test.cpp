// The data set the builder writes beside the program, read back through the game's and
// the framework's own readers: catalogue, text table, settings, score-library
// configuration, levels and map, manifest groups with their fonts and sounds, songs and
// the image-bank sections. Parts of the set that other parts of the builder add (levels,
// fonts, sounds, songs, bank sections) are checked as soon as the set holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ValidatorBanks.h"
#include "app/ResourceManager.h"
#include "audio/BassMusicInterface.h"
#include "audio/DSoundManager.h"
#include "fonts/FontData.h"
#include "fonts/ImageFont.h"
#include "game/app/GameBindings.h"
#include "game/core/ContainerFormats.h"
#include "game/core/EngineResource.h"
#include "game/core/ImageBank.h"
#include "game/core/GameFiles.h"
#include "game/core/GameSettings.h"
#include "game/core/IniFile.h"
#include "game/core/LevelFile.h"
#include "graphics/Graphics.h"
#include "ranklet/LibraryConfig.h"
#include "ranklet/RotXorHash.h"
#include "resources/ImageLib.h"
#include "resources/PakInterface.h"
#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/ComicCast.h"
#include "tools/datasetbuilder/SettingsTable.h"
#include "tools/datasetbuilder/TextsTable.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A NUL-terminated field; empty when the field holds no NUL.
template <size_t N>
std::string Field(const char (&field)[N])
{
    const char* end = static_cast<const char*>(std::memchr(field, 0, N));
    return end ? std::string(field, end) : std::string();
}

bool HasMagic(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), Lumo::kContainerMagic, 4) == 0;
}

std::vector<Lumo::TextRecord> ReadTextTable(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<Lumo::TextRecord> records;
    if (!HasMagic(bytes) || bytes.size() < 8)
        return records;
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    if (count < 0 || bytes.size() != 8 + static_cast<size_t>(count) * Lumo::kTextRecordSize)
        return records;
    records.resize(static_cast<size_t>(count));
    std::memcpy(records.data(), bytes.data() + 8, bytes.size() - 8);
    return records;
}

// A section's descriptors as the bank reads them: 124-byte records after the magic.
std::vector<Lumo::ImageDescriptor> ReadSection(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadBytes("data/" + name + ".ddi");
    std::vector<Lumo::ImageDescriptor> entries;
    if (!HasMagic(bytes))
        return entries;
    entries.resize((bytes.size() - 4) / Lumo::kImageDescriptorSize);
    std::memcpy(entries.data(), bytes.data() + 4, entries.size() * Lumo::kImageDescriptorSize);
    return entries;
}

std::set<std::string> SectionNames(const std::string& name)
{
    std::set<std::string> names;
    for (const Lumo::ImageDescriptor& entry : ReadSection(name))
        names.insert(Field(entry.name));
    return names;
}

// The image file of an entry as the bank loads it: cut at the first '.', then every
// image format is tried.
std::unique_ptr<ImageLib::Image> DecodeEntryImage(const Lumo::ImageDescriptor& entry)
{
    const std::string file = Field(entry.file);
    return std::unique_ptr<ImageLib::Image>(ImageLib::DecodeImageFile(file.substr(0, file.find('.')), false));
}

// What the resource manager needs, without a window: no shared images, the real sound
// manager on the headless device, fonts read from their descriptors.
class HeadlessServices : public Lumo::ResourceManagerServices {
public:
    explicit HeadlessServices(Lumo::SoundManager* sounds) : sounds(sounds) {}
    void AcquireSharedImage(const std::string&, const std::string&, uint32_t, bool& created,
                            Lumo::ImageHandle&) override
    {
        created = false;
    }
    Lumo::Image* LoadImageFile(const std::string&, bool) override { return nullptr; }
    bool Uses3D() override { return false; }
    Lumo::SoundManager* GetSoundManager() override { return sounds; }
    Lumo::LumoAppBase* Application() override { return nullptr; }

private:
    Lumo::SoundManager* sounds;
};

// The songs the game adds (menu, chapters 1 to 6, and the tracker module of chapter 7
// and the bonus levels), by the ids it adds them under.
const std::pair<int, const char*> kSongs[] = {{0, "data/sound/menu.ogg"},   {1, "data/sound/music1.ogg"},
                                              {2, "data/sound/music2.ogg"}, {3, "data/sound/music3.ogg"},
                                              {4, "data/sound/music4.ogg"}, {5, "data/sound/music5.ogg"},
                                              {6, "data/sound/music6.ogg"}, {7, "data/sound/music.mo3"}};

class DataSetTest : public testing::Test {
protected:
    // The set is named relative to the program's folder, as the game reads it. The
    // environment may name another folder, to check a set written elsewhere.
    void SetUp() override
    {
        const char* folder = std::getenv("LUMO_DATASET_DIR");
        fs::current_path(folder && *folder ? folder : LUMO_DATASET_DIR);
    }

    static Lumo::StageTable Stages()
    {
        Lumo::GameSettings settings;
        Lumo::StageTable table;
        std::string error;
        EXPECT_TRUE(Lumo::ReadGameSettings(settings, table, error)) << error;
        return table;
    }

    // The texts of the table by id.
    static std::map<std::string, std::string> Texts()
    {
        std::map<std::string, std::string> texts;
        for (const Lumo::TextRecord& record : ReadTextTable("data/birds.ddt"))
            texts.emplace(Field(record.id), Field(record.text));
        return texts;
    }

    // Each text, wrapped in its box of the section as the screen draws it with the font
    // (at the font's own line spacing), ends inside the box.
    struct WrappedText {
        const char* section;
        std::string id;
        const char* font;
    };
    static void ExpectFitsItsBox(const std::vector<WrappedText>& cases)
    {
        Lumo::ResourceManager manager(nullptr, std::make_unique<HeadlessServices>(nullptr));
        ASSERT_TRUE(manager.ReadManifest("data/data.xml")) << manager.ErrorMessage();
        ASSERT_TRUE(manager.LoadWholeGroup("Loading")) << manager.ErrorMessage();
        const std::map<std::string, std::string> texts = Texts();
        for (const WrappedText& c : cases) {
            SCOPED_TRACE(c.id);
            const std::vector<Lumo::ImageDescriptor> entries = ReadSection(c.section);
            auto box = std::find_if(entries.begin(), entries.end(),
                                    [&](const Lumo::ImageDescriptor& e) { return Field(e.name) == c.id; });
            ASSERT_NE(box, entries.end()) << c.section << " has no box";
            ASSERT_EQ(texts.count(c.id), 1u);
            Lumo::Graphics g(nullptr);
            g.SetFont(manager.RequireFont(c.font));
            EXPECT_LE(g.MeasureWrappedText(texts.at(c.id), box->width), box->height)
                << "\"" << texts.at(c.id) << "\" in " << box->width << " x " << box->height;
        }
        manager.FreeGroup("");
    }

    static std::string Lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }

    // How many entries of the manifest's group are of the kind.
    static int Declared(const Lumo::ResourceManager& manager, const std::string& group, Lumo::ResourceKind kind)
    {
        auto found = manager.Groups().find(group);
        if (found == manager.Groups().end())
            return 0;
        return static_cast<int>(std::count_if(found->second.begin(), found->second.end(),
                                              [&](const auto* record) { return record->kind == kind; }));
    }
};

}  // namespace

TEST_F(DataSetTest, CatalogueHoldsScreenTitlesAndTextTableName)
{
    const std::vector<uint8_t> bytes = ReadBytes("data/birds.ddm");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(Lumo::kCatalogueFileSize));
    ASSERT_TRUE(HasMagic(bytes));
    Lumo::CatalogueHeader header;
    std::memcpy(&header, bytes.data() + 4, sizeof header);
    EXPECT_EQ(header.width, 800);
    EXPECT_EQ(header.height, 600);
    EXPECT_FALSE(Field(header.title1).empty());
    EXPECT_FALSE(Field(header.title2).empty());
    // The settings key is the prefix followed by the product name.
    EXPECT_EQ(Field(header.registryPrefix).back(), '\\');
    const std::string table = Field(header.textTable);
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(fs::exists("data/" + table + ".ddt"));
}

// The catalogue, its text table and every section, read through the game's own
// catalogue and bank: what the game sees is what the files hold.
TEST_F(DataSetTest, GameReadersTakeTheCatalogueTextsAndEverySection)
{
    Lumo::CEngineResource catalogue("data/birds.ddm");
    ASSERT_TRUE(catalogue.IsLoaded());
    EXPECT_EQ(catalogue.Width(), 800);
    EXPECT_EQ(catalogue.Height(), 600);
    const std::vector<uint8_t> table = ReadBytes("data/" + Field(catalogue.Header().textTable) + ".ddt");
    ASSERT_GE(table.size(), 8u);
    EXPECT_EQ(catalogue.TextCount(), (table.size() - 8) / Lumo::kTextRecordSize);
    for (size_t i = 0; i < catalogue.TextCount(); ++i)
        EXPECT_STREQ(catalogue.GetText(catalogue.TextAt(i).id), catalogue.TextAt(i).text);
    int sections = 0;
    for (const auto& entry : fs::directory_iterator("data")) {
        if (entry.path().extension() != ".ddi")
            continue;
        ++sections;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        Lumo::CEngineImageBase bank(&catalogue, nullptr);
        bank.LoadDescriptors(name);
        EXPECT_EQ(static_cast<uintmax_t>(bank.Count()), (entry.file_size() - 4) / Lumo::kImageDescriptorSize);
        EXPECT_LE(bank.Count(), Lumo::CEngineImageBase::kMaxEntries);
        for (int i = 0; i < bank.Count(); ++i)
            EXPECT_EQ(bank.FindIndex(bank.Descriptor(i).name), i) << bank.Descriptor(i).name;
    }
    EXPECT_EQ(sections, 15);
}

TEST_F(DataSetTest, TextTableHoldsEveryTextTheGameLooksUp)
{
    const std::vector<Lumo::TextRecord> records = ReadTextTable("data/birds.ddt");
    ASSERT_FALSE(records.empty());
    std::map<std::string, std::string> texts;
    for (const Lumo::TextRecord& record : records) {
        const std::string id = Field(record.id);
        ASSERT_FALSE(id.empty()) << "a record without a terminated id";
        EXPECT_TRUE(texts.emplace(id, Field(record.text)).second) << "id twice: " << id;
    }
    for (const Builder::TextDef& wanted : Builder::AllTexts()) {
        auto found = texts.find(wanted.id);
        ASSERT_NE(found, texts.end()) << "missing text " << wanted.id;
        EXPECT_FALSE(found->second.empty()) << wanted.id;
    }
    // A bonus or helper is announced on the level whose "<kind>_lev_<c>_<l>" exists, so
    // these ids stand exactly where each first appears.
    std::set<std::string> announced, expected;
    for (const auto& [id, text] : texts)
        if (id.find("_lev_") != std::string::npos)
            announced.insert(id);
    for (const Builder::Introduction& intro : Builder::kIntroductions)
        expected.insert(std::string(intro.id) + "_lev_" + std::to_string(intro.chapter) + "_" +
                        std::to_string(intro.level));
    EXPECT_EQ(announced, expected);
}

TEST_F(DataSetTest, SettingsReadBackThroughTheGameReader)
{
    struct File {
        const char* path;
        const char* section;
        const Builder::SettingValue* begin;
        const Builder::SettingValue* end;
    };
    const File files[] = {
        {Builder::kGameIni, Builder::kPropertiesSection, std::begin(Builder::kGameProperties),
         std::end(Builder::kGameProperties)},
        {Builder::kTuneIni, Builder::kTuneSection, std::begin(Builder::kGameTune), std::end(Builder::kGameTune)},
    };
    for (const File& file : files)
        for (const Builder::SettingValue* s = file.begin; s != file.end; ++s) {
            if (s->isFloat) {
                float value = -12345.0f;
                ASSERT_TRUE(Lumo::IniGetFloat(file.path, file.section, s->key, value)) << file.path << " " << s->key;
                EXPECT_EQ(value, static_cast<float>(s->value)) << s->key;
            } else {
                int value = -12345;
                ASSERT_TRUE(Lumo::IniGetInt(file.path, file.section, s->key, value)) << file.path << " " << s->key;
                EXPECT_EQ(value, static_cast<int>(s->value)) << s->key;
            }
        }
    // A blank separator is the default; an empty value would make the reader take the
    // next line's text instead.
    std::string separator;
    EXPECT_FALSE(Lumo::IniGetString(Builder::kGameIni, Builder::kPropertiesSection, "rasdel_znak", separator, 1));

    const Lumo::StageTable table = Stages();
    EXPECT_EQ(table.stages, Builder::kChapters);
    EXPECT_EQ(table.levelsPerStage,
              std::vector<int>(std::begin(Builder::kLevelsPerChapter), std::end(Builder::kLevelsPerChapter)));
    Lumo::IniFreeCache();
}

TEST_F(DataSetTest, ScoreLibraryConfigIsSealedByItsHash)
{
    const std::vector<uint8_t> config = ReadBytes(Builder::kRankletIni);
    const std::vector<uint8_t> crc = ReadBytes(Builder::kRankletCrc);
    ASSERT_FALSE(config.empty());
    ASSERT_EQ(crc.size(), 4u);
    const uint32_t stored = crc[0] | crc[1] << 8 | crc[2] << 16 | static_cast<uint32_t>(crc[3]) << 24;
    EXPECT_EQ(stored, Lumo::RotXorHash(config.data(), config.size()));

    Lumo::LibraryConfig parsed;
    EXPECT_FALSE(parsed.Parse(config.data(), config.size())) << "no portal addresses: the library stays local";
    EXPECT_TRUE(parsed.HScoreUrl.empty() && parsed.HScorePostUrl.empty());
    // The portal knows the game by the product name and version of the catalogue.
    const std::vector<uint8_t> catalogue = ReadBytes("data/birds.ddm");
    ASSERT_EQ(catalogue.size(), static_cast<size_t>(Lumo::kCatalogueFileSize));
    Lumo::CatalogueHeader header;
    std::memcpy(&header, catalogue.data() + 4, sizeof header);
    EXPECT_EQ(parsed.GName, Field(header.title1));
    EXPECT_EQ(parsed.GameVer, Field(header.title2));
    EXPECT_EQ(parsed.HScoreVer, Builder::kScoreFileVersion);
    for (size_t mode = 0; mode < std::size(Builder::kScoreTableNames); ++mode)
        EXPECT_EQ(parsed.HScoreLvl[mode], Builder::kScoreTableNames[mode]);
}

TEST_F(DataSetTest, EveryLevelOfTheStageTableLoads)
{
    if (!fs::exists("data/levels"))
        GTEST_SKIP() << "the set holds no levels yet";
    const Lumo::StageTable table = Stages();
    for (int c = 1; c <= table.stages; ++c)
        for (int l = 1; l <= table.levelsPerStage[static_cast<size_t>(c - 1)]; ++l) {
            const std::string plain = "data/levels/level" + std::to_string(c) + "-" + std::to_string(l);
            const int kind = Lumo::FindLevelFile(c, l);
            if (kind == 0) {
                ADD_FAILURE() << "no level " << c << "-" << l;
                continue;
            }
            // The plain file is tried first: a bonus file beside it would never be played.
            EXPECT_FALSE(fs::exists(plain + ".lev") && fs::exists(plain + "b.lev")) << c << "-" << l;
            EXPECT_EQ(kind == 2, Builder::IsBonusLevel(c, l)) << c << "-" << l;
            if (kind == 1) {
                Lumo::LevelData level;
                EXPECT_TRUE(Lumo::LoadLevelFile(plain + ".lev", level)) << plain;
                EXPECT_EQ(level.header.bestScore, 0) << plain;
            } else {
                int sprites = -1;
                EXPECT_TRUE(Lumo::IniGetInt(plain + "b.lev", "bonus_level", "sprites", sprites)) << plain;
            }
        }
    Lumo::IniFreeCache();
}

TEST_F(DataSetTest, LevelsNameImagesOfTheirSections)
{
    if (!fs::exists("data/levels") || !fs::exists("data/game_sec.ddi"))
        GTEST_SKIP() << "the set holds no levels or no stage scenery yet";
    const std::set<std::string> onDemand = SectionNames("game_sec"), common = SectionNames("game");
    // The stage hands its front clouds the cloud slots 0 to 3 and its back clouds the
    // slots from 4 on; a slot beyond the clouds of "oblaka2.ini" takes no image.
    const std::string stageCloudFile = "data/effect/oblaka2.ini";
    int stageClouds = 0;
    const bool cloudsKnown = Lumo::IniGetInt(stageCloudFile, "main", "oblaka_num", stageClouds);
    stageClouds = std::min(stageClouds, 10);

    const Lumo::StageTable table = Stages();
    for (int c = 1; c <= table.stages; ++c)
        for (int l = 1; l <= table.levelsPerStage[static_cast<size_t>(c - 1)]; ++l) {
            const std::string plain = "data/levels/level" + std::to_string(c) + "-" + std::to_string(l);
            const int kind = Lumo::FindLevelFile(c, l);
            Lumo::LevelData level;
            if (kind == 1 && Lumo::LoadLevelFile(plain + ".lev", level)) {
                int front = 0, back = 0;
                for (const Lumo::SceneryRecord& record : level.scenery) {
                    const std::string& name = record.imageName;
                    if (name == "TRACK1" || name == "TRACK2" || name == "TRACK3")
                        continue;
                    EXPECT_TRUE(onDemand.count(name)) << plain << " shows " << name;
                    front += name.rfind("cloud_front", 0) == 0;
                    back += name.rfind("cloud_back", 0) == 0;
                }
                for (const auto& segments : level.tracks)
                    for (const Lumo::TrackSegment& segment : segments)
                        EXPECT_TRUE(onDemand.count(segment.imageName)) << plain << " lays " << segment.imageName;
                EXPECT_LE(front, 4) << plain;
                if (cloudsKnown) {
                    EXPECT_LE(back > 0 ? 4 + back : front, stageClouds)
                        << plain << ": too few clouds in " << stageCloudFile;
                }
            } else if (kind == 2) {
                const std::string bonus = plain + "b.lev";
                int sprites = 0;
                Lumo::IniGetInt(bonus, "bonus_level", "sprites", sprites);
                for (int k = 1; k <= sprites; ++k) {
                    const std::string section = "sprites" + std::to_string(k);
                    std::string key;
                    EXPECT_TRUE(Lumo::IniGetString(bonus, section, "sprite_key", key, 21)) << bonus << " " << section;
                    // The game reads mirrorX and shared into one value, so a missing
                    // shared key takes mirrorX's.
                    int shared = 0;
                    Lumo::IniGetInt(bonus, section, "mirrorX", shared);
                    Lumo::IniGetInt(bonus, section, "shared", shared);
                    EXPECT_TRUE((shared ? common : onDemand).count(key))
                        << bonus << " " << section << " shows " << key << (shared ? " from game" : " from game_sec");
                }
            }
        }
    Lumo::IniFreeCache();
}

TEST_F(DataSetTest, SceneryFilesNameImagesOfTheCommonSection)
{
    const char* const cloudFiles[] = {"data/effect/oblaka.ini", "data/effect/oblaka2.ini"};
    const char* const palmFile = "data/effect/palm1.ini";
    if (!fs::exists(cloudFiles[0]) && !fs::exists(cloudFiles[1]) && !fs::exists(palmFile))
        GTEST_SKIP() << "the set holds no menu scenery yet";
    const std::set<std::string> common = SectionNames("game");
    // Image names are read into 20-character buffers.
    auto image = [&](const std::string& file, const std::string& section) {
        std::string name;
        EXPECT_TRUE(Lumo::IniGetString(file, section, "spr", name, 19)) << file << " [" << section << "]";
        EXPECT_TRUE(common.count(name)) << file << " [" << section << "] shows " << name;
    };
    for (const char* file : cloudFiles) {
        int clouds = 0;
        EXPECT_TRUE(Lumo::IniGetInt(file, "main", "oblaka_num", clouds)) << file;
        EXPECT_TRUE(clouds >= 1 && clouds <= 10) << file;
        for (int k = 1; k <= std::min(clouds, 10); ++k) {
            const std::string section = "oblako" + std::to_string(k);
            image(file, section);
            int width = 0, height = 0;
            float speed = 0;
            Lumo::IniGetInt(file, section, "xs", width);
            Lumo::IniGetInt(file, section, "ys", height);
            Lumo::IniGetFloat(file, section, "vel", speed);
            EXPECT_TRUE(width > 0 && height > 0) << file << " [" << section << "]";
            // A cloud without speed waits beyond the edge for ever.
            EXPECT_NE(speed, 0.0f) << file << " [" << section << "]";
        }
    }
    image(palmFile, "stvol");
    for (int k = 1; k <= 5; ++k)
        image(palmFile, "palm_leaf" + std::to_string(k));
    Lumo::IniFreeCache();
}

TEST_F(DataSetTest, MapHoldsOnePointPerLevel)
{
    if (!fs::exists("data/map.lev"))
        GTEST_SKIP() << "the set holds no map yet";
    const Lumo::StageTable table = Stages();
    ASSERT_GT(table.totalLevels, 0);
    std::vector<Lumo::MapPoint> points;
    EXPECT_EQ(Lumo::ReadLevelPoints("data/map.lev", points, table.totalLevels + 1), table.totalLevels);
}

TEST_F(DataSetTest, ManifestIsPlainAsciiAndLoadsTheFontsWithTheirCharacters)
{
    const std::vector<uint8_t> xml = ReadBytes("data/data.xml");
    ASSERT_FALSE(xml.empty());
    EXPECT_TRUE(std::all_of(xml.begin(), xml.end(), [](uint8_t b) { return b < 0x80; }));

    Lumo::ResourceManager manager(nullptr, std::make_unique<HeadlessServices>(nullptr));
    ASSERT_TRUE(manager.ReadManifest("data/data.xml")) << manager.ErrorMessage();
    if (Declared(manager, "Loading", Lumo::ResourceKind::Font) == 0)
        GTEST_SKIP() << "the set declares no fonts yet";
    ASSERT_TRUE(manager.LoadWholeGroup("Loading")) << manager.ErrorMessage();

    // Every character the game draws from the text table, and those it formats itself.
    std::set<uint8_t> characters;
    for (const Lumo::TextRecord& record : ReadTextTable("data/birds.ddt"))
        for (char c : Field(record.text))
            characters.insert(static_cast<uint8_t>(c));
    for (const char* c = Builder::kFormattedCharacters; *c; ++c)
        characters.insert(static_cast<uint8_t>(*c));

    for (const char* id : std::vector<const char*>(Lumo::kGameFontIds, Lumo::kGameFontIds + Lumo::kGameFontCount)) {
        Lumo::Font* font = nullptr;
        try {
            font = manager.RequireFont(id);
        } catch (const Lumo::ResourceManagerException& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        auto* imageFont = dynamic_cast<Lumo::ImageFont*>(font);
        ASSERT_NE(imageFont, nullptr) << id;
        ASSERT_FALSE(imageFont->ActiveLayers().empty()) << id;
        for (uint8_t c : characters) {
            const uint8_t glyph = imageFont->GetFontData()->charMap[c];
            if (c == ' ') {
                EXPECT_GT(imageFont->CharWidth(' '), 0) << id << " has no blank";
                continue;
            }
            for (const Lumo::ActiveFontLayer* layer : imageFont->ActiveLayers()) {
                const Lumo::Rect& rect = layer->layer->glyphs[glyph].imageRect;
                EXPECT_TRUE(rect.width > 0 && rect.height > 0) << id << " lacks character " << int(c);
            }
        }
    }
    manager.FreeGroup("");
}

TEST_F(DataSetTest, ManifestLoadsEverySound)
{
    Lumo::DSoundManager sounds(reinterpret_cast<HWND>(0x40), false);
    sounds.SetCacheFolder("");
    Lumo::ResourceManager manager(nullptr, std::make_unique<HeadlessServices>(&sounds));
    ASSERT_TRUE(manager.ReadManifest("data/data.xml")) << manager.ErrorMessage();
    if (Declared(manager, "Game", Lumo::ResourceKind::Sound) == 0)
        GTEST_SKIP() << "the set declares no sounds yet";
    ASSERT_TRUE(manager.LoadWholeGroup("Game")) << manager.ErrorMessage();
    for (const char* id : std::vector<const char*>(Lumo::kGameSoundIds, Lumo::kGameSoundIds + Lumo::kGameSoundCount)) {
        try {
            const int32_t slot = manager.RequireSound(id);
            EXPECT_GT(sounds.GetSoundDataSize(slot), 0u) << id;
        } catch (const Lumo::ResourceManagerException& e) {
            ADD_FAILURE() << e.what();
        }
    }
    manager.FreeGroup("");
}

TEST_F(DataSetTest, EverySongDecodes)
{
    if (std::none_of(std::begin(kSongs), std::end(kSongs), [](const auto& song) { return fs::exists(song.second); }))
        GTEST_SKIP() << "the set holds no songs yet";
    Lumo::BassMusicInterface music(nullptr);
    for (const auto& [id, path] : kSongs)
        EXPECT_TRUE(music.AddSong(id, path)) << path;
    // The tracker module is told by its content, whatever its name says.
    Lumo::BassSong module;
    ASSERT_TRUE(music.GetSong(7, &module));
    EXPECT_NE(module.music, 0u);
}

TEST_F(DataSetTest, BankSectionsAreWellFormed)
{
    int present = 0;
    for (const std::string& section : ValidatorBanks::kSections) {
        if (!fs::exists("data/" + section + ".ddi"))
            continue;
        ++present;
        const std::vector<Lumo::ImageDescriptor> entries = ReadSection(section);
        EXPECT_LE(entries.size(), static_cast<size_t>(ValidatorBanks::kMaxEntries)) << section;
        std::set<std::string> names, files;
        for (const Lumo::ImageDescriptor& entry : entries) {
            const std::string name = Field(entry.name), file = Field(entry.file);
            EXPECT_TRUE(names.insert(name).second) << section << ": " << name << " twice";
            if (file.empty())
                continue;
            // A shared file shows an error box at every load of the section.
            EXPECT_TRUE(files.insert(file.substr(0, file.find('.'))).second) << section << ": " << file << " shared";
            const auto image = DecodeEntryImage(entry);
            ASSERT_TRUE(image) << section << ": " << file << " does not decode";
            if (entry.kind != 1) {
                ASSERT_GE(entry.rows, 1) << section << ": " << name;
                EXPECT_EQ(image->GetHeight() % entry.rows, 0) << section << ": " << name << " cels of unequal height";
            }
        }
    }
    if (present == 0)
        GTEST_SKIP() << "the set holds no bank sections yet";
}

TEST_F(DataSetTest, BankSectionsHoldEveryNameTheGameLooksUp)
{
    std::map<std::string, std::map<std::string, Lumo::ImageDescriptor>> banks;
    for (const std::string& section : ValidatorBanks::kSections)
        if (fs::exists("data/" + section + ".ddi"))
            for (const Lumo::ImageDescriptor& entry : ReadSection(section))
                banks[section].emplace(Field(entry.name), entry);
    if (banks.empty())
        GTEST_SKIP() << "the set holds no bank sections yet";
    // The entry of a name in a section that the set holds; null (and a failure) when the
    // name is missing, null alone when the section is.
    auto entry = [&](const std::string& section, const std::string& name) -> const Lumo::ImageDescriptor* {
        auto bank = banks.find(section);
        if (bank == banks.end())
            return nullptr;
        auto found = bank->second.find(name);
        if (found == bank->second.end()) {
            ADD_FAILURE() << section << " lacks " << name;
            return nullptr;
        }
        return &found->second;
    };

    for (const std::string& name : ValidatorBanks::CommonNames())
        entry("game", name);
    for (const auto& [section, names] : ValidatorBanks::ScreenNames())
        for (const std::string& name : names)
            entry(section, name);
    // A story goes on from one of its two pages.
    if (banks.count("komics"))
        for (const Builder::ComicPage& page : Builder::kComicPages) {
            std::string story = page.name;
            int ways = 0;
            for (char set : {'1', '2'})
                for (const char* button : {"_continue", "_ok"})
                    ways += static_cast<int>(banks["komics"].count(story.replace(0, 1, 1, set) + button));
            EXPECT_GT(ways, 0) << "story " << page.name << " has no way on";
        }
    for (const ValidatorBanks::Rows& rule : ValidatorBanks::RowRules())
        if (const auto* e = entry(rule.section, rule.name)) {
            if (rule.atLeast) {
                EXPECT_GE(e->rows, rule.rows) << rule.name;
            } else {
                EXPECT_EQ(e->rows, rule.rows) << rule.name;
            }
        }
    for (const std::string& suffix : ValidatorBanks::kBirdPictureSuffixes)
        if (const auto* first = entry("game", "bird0" + suffix))
            for (int n = 1; n < ValidatorBanks::kColours; ++n)
                if (const auto* e = entry("game", "bird" + std::to_string(n) + suffix)) {
                    EXPECT_EQ(e->rows, first->rows) << "bird" << n << suffix << " against colour 0";
                }
    // The gun's upper part steps with its base; frame 5 fires, and "gun_up0" carries
    // the fire period.
    for (int n = 0; n < ValidatorBanks::kGuns; ++n) {
        const auto* base = entry("game", "gun_basis" + std::to_string(n));
        const auto* up = entry("game", "gun_up" + std::to_string(n));
        if (base && up) {
            EXPECT_EQ(up->rows, base->rows) << "gun " << n;
        }
    }
    if (const auto* up = entry("game", "gun_up0")) {
        EXPECT_GE(up->value, 1);
    }
    for (const ValidatorBanks::Looks& rule : ValidatorBanks::LookRules())
        if (const auto* e = entry(rule.section, rule.name)) {
            const auto image = DecodeEntryImage(*e);
            ASSERT_TRUE(image) << rule.name;
            EXPECT_EQ(image->GetWidth() % rule.looks, 0) << rule.name << " in " << rule.looks << " looks";
        }
    for (const ValidatorBanks::Size& rule : ValidatorBanks::kSizeRules)
        if (const auto* e = entry(rule.section, rule.name)) {
            const auto image = DecodeEntryImage(*e);
            ASSERT_TRUE(image) << rule.name;
            EXPECT_EQ(image->GetWidth(), rule.width) << rule.name;
            EXPECT_EQ(image->GetHeight(), rule.height) << rule.name;
        }
}

TEST_F(DataSetTest, ManifestGroupsLoadFromThePack)
{
    // The pack alone in its folder: every file the groups need must come from it.
    fs::current_path(fs::path(LUMO_DATASET_PACK).parent_path());
    ASSERT_FALSE(fs::exists("data"));
    ASSERT_TRUE(PakInterface::MountPakFile("main.pak"));

    Lumo::DSoundManager sounds(reinterpret_cast<HWND>(0x40), false);
    sounds.SetCacheFolder("");
    Lumo::ResourceManager manager(nullptr, std::make_unique<HeadlessServices>(&sounds));
    ASSERT_TRUE(manager.ReadManifest("data/data.xml")) << manager.ErrorMessage();
    EXPECT_TRUE(manager.LoadWholeGroup("Loading")) << manager.ErrorMessage();
    EXPECT_TRUE(manager.LoadWholeGroup("Game")) << manager.ErrorMessage();
    for (const auto& [id, record] : manager.Fonts())
        EXPECT_NE(static_cast<Lumo::ResourceManager::FontRes*>(record)->font, nullptr) << id;
    for (const auto& [id, record] : manager.Sounds())
        EXPECT_GE(static_cast<Lumo::ResourceManager::SoundRes*>(record)->soundId, 0) << id;
    manager.FreeGroup("");
}

// A shot takes the place of the bird it hits and knocks that bird out; a new player who
// is not told fires at birds of the gun's own colour and sees nothing happen. The help
// page's first text and the story page that shows how to play say so, and still fit.
TEST_F(DataSetTest, HelpAndStoryTellThatTheShotTakesTheHitBirdsPlace)
{
    const std::map<std::string, std::string> texts = Texts();
    const std::string help = Lower(texts.at("help_string_1"));
    std::string story;
    for (int i = 0; i < 3; ++i)
        story += Lower(texts.at("2intro_text_" + std::to_string(i))) + " ";
    for (const std::string& words : {help, story}) {
        SCOPED_TRACE(words);
        EXPECT_NE(words.find("takes its place"), std::string::npos);
        EXPECT_NE(words.find("knocks it out"), std::string::npos);
        EXPECT_NE(words.find("three"), std::string::npos);
    }
    ExpectFitsItsBox({{"help", "help_string_1", "FONT_TUTORIAL"},
                      {"komics", "2intro_text_0", "FONT_TUTORIAL"},
                      {"komics", "2intro_text_1", "FONT_TUTORIAL"},
                      {"komics", "2intro_text_2", "FONT_TUTORIAL"}});
}

// The loading screen draws its text while the bar fills and still once the button is
// there, so the words must not speak of loading still going on.
TEST_F(DataSetTest, LoadingScreenTextReadsRightOnceLoadingIsDone)
{
    const std::string text = Lower(Texts().at("loading"));
    EXPECT_EQ(text.find("loading"), std::string::npos) << text;
    EXPECT_EQ(text.find("..."), std::string::npos) << text;
    ExpectFitsItsBox({{"game_l", "loading", "FONT_GENERAL"}});
}

// A story caption that names a helper stands under a picture that shows that helper.
TEST_F(DataSetTest, StoryCaptionsNameOnlyHelpersTheirPictureShows)
{
    const std::map<std::string, std::string> texts = Texts();
    for (const Builder::ComicPage& page : Builder::kComicPages)
        for (int i = 0; i < 3; ++i) {
            const std::string id = std::string(page.name) + "_text_" + std::to_string(i);
            ASSERT_EQ(texts.count(id), 1u) << id;
            const int panel = i == 0 ? 0 : 1;
            for (const Builder::ComicHelperName& name : Builder::kComicHelperNames)
                if (texts.at(id).find(name.word) != std::string::npos) {
                    EXPECT_TRUE(Builder::ComicPanelShows(page.name, panel, name.who))
                        << id << " names " << name.word << " over a picture without them";
                }
        }
    // Captions reworded to match their pictures still fit.
    ExpectFitsItsBox({{"komics", "1intro_text_1", "FONT_TUTORIAL"},
                      {"komics", "1intro_text_2", "FONT_TUTORIAL"},
                      {"komics", "1defeat_text_0", "FONT_TUTORIAL"},
                      {"komics", "2stage5_text_2", "FONT_TUTORIAL"}});
}
