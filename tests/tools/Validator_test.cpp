// The data set the builder writes beside the program, read back through the game's and
// the framework's own readers: catalogue, text table, settings, score-library
// configuration, levels and map, manifest groups with their fonts and sounds, songs and
// the image-bank sections. Parts of the set that other parts of the builder add (levels,
// fonts, sounds, songs, bank sections) are checked as soon as the set holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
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
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "ranklet/LibraryConfig.h"
#include "ranklet/RotXorHash.h"
#include "resources/ImageLib.h"
#include "resources/PakInterface.h"
#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/ComicCast.h"
#include "tools/datasetbuilder/FontsTable.h"
#include "tools/datasetbuilder/HelpPage.h"
#include "tools/datasetbuilder/NameBoard.h"
#include "tools/datasetbuilder/SettingsTable.h"
#include "tools/datasetbuilder/TextsTable.h"
#include "tools/datasetbuilder/TrophyShelf.h"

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

namespace {

// ---- where texts and pictures stand against what they are drawn on ----

// Relative luminance of an sRGB colour (0..255 channels), and the contrast of two.
double Luminance(double r, double g, double b)
{
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Box {
    int x0 = 800, y0 = 600, x1 = 0, y1 = 0;  // x1, y1 past the last pixel
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Inside(const Lumo::Rect& r) const
    {
        return x0 >= r.x && y0 >= r.y && x1 <= r.x + r.width && y1 <= r.y + r.height;
    }
    // Whether the two come closer than `gap` pixels.
    bool Near(const Box& o, int gap) const
    {
        return x0 < o.x1 + gap && o.x0 < x1 + gap && y0 < o.y1 + gap && o.y0 < y1 + gap;
    }
};
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x0 << ", " << b.y0 << ") to (" << b.x1 << ", " << b.y1 << ")";
}

// A picture of a bank section drawn whole (or the first of `looks` side by side) at a
// window position.
struct Picture {
    const char* section;
    const char* name;
    int x, y;
    int looks = 1;
    bool keepClear = false;  // no text may come within 4 px of what it draws
};

// A text drawn as the screen draws it: word-wrapped into a box, or one line centred
// over a width (a dialog's title).
struct Words {
    std::string text;
    const char* font;
    Lumo::Color colour;
    Lumo::Rect box;
    int lineSpacing = -1;
    int justification = 0;
    bool titleLine = false;  // one line, centred over box.width, its top at box.y
};

struct Layout {
    const char* screen;
    std::vector<Picture> behind;
    std::vector<Words> texts;
    Lumo::Rect paper;  // where every text's drawn pixels must stay
    std::vector<Box> clearOf = {};  // places no text may come within 2 px of
    bool together = true;           // all texts show at once (else each is one of several)
};

// The screen put together from its pictures, opaque, over black.
class Backdrop {
public:
    Backdrop() : pixels(800 * 600, 0xFF000000u) {}

    // Draws the picture; returns the extent of its visible pixels.
    Box Draw(const Picture& p)
    {
        Box drawn;
        const std::vector<Lumo::ImageDescriptor> entries = ReadSection(p.section);
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const Lumo::ImageDescriptor& e) { return Field(e.name) == p.name; });
        EXPECT_NE(entry, entries.end()) << p.section << " has no " << p.name;
        if (entry == entries.end())
            return drawn;
        std::unique_ptr<ImageLib::Image> image = DecodeEntryImage(*entry);
        EXPECT_TRUE(image) << p.name;
        if (!image)
            return drawn;
        const int w = image->GetWidth() / p.looks, h = image->GetHeight();
        const uint32_t* src = image->GetPixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int wx = p.x + x, wy = p.y + y;
                const uint32_t s = src[y * image->GetWidth() + x];
                const uint32_t a = s >> 24;
                if (wx < 0 || wy < 0 || wx >= 800 || wy >= 600 || a == 0)
                    continue;
                uint32_t& d = pixels[static_cast<size_t>(wy * 800 + wx)];
                uint32_t out = 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                }
                d = out;
                if (a > 64) {
                    drawn.x0 = std::min(drawn.x0, wx);
                    drawn.y0 = std::min(drawn.y0, wy);
                    drawn.x1 = std::max(drawn.x1, wx + 1);
                    drawn.y1 = std::max(drawn.y1, wy + 1);
                }
            }
        return drawn;
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * 800 + x)]; }

private:
    std::vector<uint32_t> pixels;
};

// The fill of a font drawn in a colour: the face's top and bottom colours (a plain face
// is white), each tinted by the colour.
std::vector<std::array<double, 3>> FillColours(const char* font, const Lumo::Color& colour)
{
    for (const Builder::FontsTable::FontStyle& style : Builder::FontsTable::kFonts)
        if (std::string(style.id) == font) {
            std::vector<std::array<double, 3>> fills;
            const bool plain = style.look == Builder::FontsTable::Look::Ink;
            for (const Builder::FontsTable::Colour& c : {style.top, style.bottom}) {
                const Builder::FontsTable::Colour face = plain ? Builder::FontsTable::Colour{255, 255, 255} : c;
                fills.push_back({face.r * colour.red / 255.0, face.g * colour.green / 255.0,
                                 face.b * colour.blue / 255.0});
            }
            return fills;
        }
    ADD_FAILURE() << "no font " << font;
    return {};
}

constexpr int kTextAir = 12;
constexpr int kTitleAir = 20;

// Draws each text of the layout with the game's font on a layer of its own, and holds
// its drawn pixels to the paper, away from the pictures to keep clear, and its fill to
// a contrast of 3:1 with the mean of what lies under those pixels.
void ExpectLaidOut(Lumo::ResourceManager& manager, const Layout& layout)
{
    SCOPED_TRACE(layout.screen);
    Backdrop back;
    std::vector<Box> clear;
    for (const Picture& p : layout.behind) {
        const Box drawn = back.Draw(p);
        if (p.keepClear)
            clear.push_back(drawn);
    }
    std::vector<std::pair<Box, int>> shown;
    for (const Words& words : layout.texts) {
        SCOPED_TRACE(words.text);
        Lumo::Font* font = manager.RequireFont(words.font);
        ASSERT_NE(font, nullptr) << words.font;
        Lumo::MemoryImage layer(nullptr);
        layer.Create(800, 600);
        std::fill(layer.GetPixels(), layer.GetPixels() + 800 * 600, 0u);
        {
            Lumo::Graphics g(&layer);
            g.SetFont(font);
            g.SetColor(words.colour);
            if (words.titleLine)
                g.DrawString(words.text, words.box.x + (words.box.width - font->StringWidth(words.text)) / 2,
                             words.box.y + font->Ascent());
            else
                g.WriteWrappedText(words.text, words.box, words.lineSpacing, words.justification);
        }
        Box drawn;
        double under = 0.0;
        int count = 0;
        const uint32_t* px = layer.GetPixels();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if ((px[y * 800 + x] >> 24) > 64) {
                    drawn.x0 = std::min(drawn.x0, x);
                    drawn.y0 = std::min(drawn.y0, y);
                    drawn.x1 = std::max(drawn.x1, x + 1);
                    drawn.y1 = std::max(drawn.y1, y + 1);
                    const uint32_t b = back.At(x, y);
                    under += Luminance((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
                    ++count;
                }
        ASSERT_FALSE(drawn.Empty()) << "nothing drawn";
        const Lumo::Rect& paper = layout.paper;
        EXPECT_TRUE(drawn.Inside(paper)) << "drawn " << drawn << " outside the paper (" << paper.x << ", "
                                         << paper.y << ") to (" << paper.x + paper.width << ", "
                                         << paper.y + paper.height << ")";
        for (const Box& c : clear)
            EXPECT_FALSE(drawn.Near(c, 4)) << "drawn " << drawn << " touches a picture at " << c;
        for (const Box& c : layout.clearOf)
            EXPECT_FALSE(drawn.Near(c, 2)) << "drawn " << drawn << " runs into " << c;
        // Texts shown together keep air between them; a title keeps a line's air above
        // everything under it, across the whole sheet.
        if (layout.together) {
            Box band = drawn;
            if (words.titleLine) {
                band.x0 = paper.x;
                band.x1 = paper.x + paper.width;
            }
            const int air = words.titleLine ? kTitleAir : kTextAir;
            for (const auto& [other, otherAir] : shown)
                EXPECT_FALSE(band.Near(other, std::max(air, otherAir)))
                    << "drawn " << drawn << " crowds the text at " << other;
            shown.push_back({band, air});
        }
        under /= count;
        for (const auto& fill : FillColours(words.font, words.colour))
            EXPECT_GE(Contrast(Luminance(fill[0], fill[1], fill[2]), under), 3.0)
                << "fill (" << fill[0] << ", " << fill[1] << ", " << fill[2] << ") over luminance " << under;
    }
}

// An entry's rectangle, moved by an offset (the sections of the big dialogs hold
// places relative to the dialog).
Lumo::Rect EntryRect(const char* section, const char* name, int dx = 0, int dy = 0)
{
    for (const Lumo::ImageDescriptor& e : ReadSection(section))
        if (Field(e.name) == name)
            return Lumo::Rect(e.x + dx, e.y + dy, e.width, e.height);
    ADD_FAILURE() << section << " has no " << name;
    return Lumo::Rect();
}

}  // namespace

// Every text of the screens a new player meets stays on the paper, board or plate it is
// drawn on, clear of the pictures beside it, and reads against it; the trophies stand
// each in a compartment of the shelf, their outlines visible on its wood; the help
// page's demonstrations play inside their panels, each text beside its own.
TEST_F(DataSetTest, TextsFitTheirBoxes)
{
    Lumo::ResourceManager manager(nullptr, std::make_unique<HeadlessServices>(nullptr));
    ASSERT_TRUE(manager.ReadManifest("data/data.xml")) << manager.ErrorMessage();
    ASSERT_TRUE(manager.LoadWholeGroup("Loading")) << manager.ErrorMessage();
    const std::map<std::string, std::string> texts = Texts();
    const Lumo::Color black(0, 0, 0), white(255, 255, 255);

    // The big dialogs stand at (101, 33), 597 x 534, their sheet 22 px inside the wood;
    // the title's line has its top 80 px down, less the font's ascent padding.
    const int dx = 101, dy = 33;
    const Lumo::Rect bigSheet(dx + 22, dy + 22, 597 - 44, 534 - 44);
    Lumo::Font* titleFont = manager.RequireFont("FONT_GENERAL_BLACK");
    ASSERT_NE(titleFont, nullptr);
    auto title = [&](const char* id) {
        return Words{texts.at(id), "FONT_GENERAL_BLACK", black, Lumo::Rect(dx, dy + 80 - titleFont->AscentPadding(), 597, 0),
                     -1, 0, true};
    };
    std::vector<Layout> layouts;
    {
        Layout credits{"credits", {{"game", "back_menu", dx, dy}}, {title("credits")}, bigSheet};
        for (const char* logo : {"mirv_logo", "talus_logo", "horn"}) {
            const Lumo::Rect r = EntryRect("credits", logo, dx, dy);
            credits.behind.push_back({"game", logo, r.x, r.y, 1, true});
        }
        Lumo::Font* small = manager.RequireFont("FONT_STAT_TEXT");
        ASSERT_NE(small, nullptr);
        for (const char* block : {"devel_by", "music_by", "devel_on", "sound_by", "copyright"}) {
            const bool first = std::string(block) == "devel_by";
            credits.texts.push_back({texts.at(block), first ? "FONT_GENERAL_BLACK" : "FONT_STAT_TEXT", black,
                                     EntryRect("credits", block, dx, dy), first ? 0 : small->LineSpacing(), 0});
        }
        layouts.push_back(credits);
    }
    {
        // The options' labels are single lines with their top at the entry's y.
        Layout options{"options", {{"game", "back_menu", dx, dy}}, {title("options")}, bigSheet};
        for (const char* label : {"music", "sound", "disp_mode", "custom_cursor"}) {
            Lumo::Rect r = EntryRect("options", label, dx, dy);
            r.width = 597;
            options.texts.push_back({texts.at(label), "FONT_GENERAL_BLACK", black, r, 0, -1});
        }
        layouts.push_back(options);
        // The player dialog's "new captain" is a label-only button on the sheet.
        Layout player{"player", {{"game", "back_menu", dx, dy}}, {title("player_sel")}, bigSheet};
        const Lumo::Rect sel = EntryRect("player", "back_sel", dx, dy);
        player.behind.push_back({"player", "back_sel", sel.x, sel.y});
        player.texts.push_back({texts.at("create_pl"), "FONT_GENERAL", Lumo::Color(255, 255, 255, 215),
                                EntryRect("player", "create_pl"), 0, 0});
        layouts.push_back(player);
    }
    {
        // The new-bonus dialog draws the small frame whole in the middle of the window,
        // the description in a column beside the picture and the prompt below.
        const int fx = (800 - 431) / 2, fy = (600 - 249) / 2;
        Layout bonus{"new bonus", {{"game", "dlg", fx, fy}}, {}, Lumo::Rect(fx + 16, fy + 16, 431 - 32, 249 - 32), {}, false};
        Lumo::Font* description = manager.RequireFont("FONT_STAT_WHITE");
        ASSERT_NE(description, nullptr);
        for (const auto& [id, words] : texts)
            if (id.find("_lev_") != std::string::npos)
                bonus.texts.push_back({words, "FONT_STAT_WHITE", white, Lumo::Rect(321, 233, 230, 300),
                                       description->Height() + 3, -1});
        bonus.texts.push_back({texts.at("clikmouse"), "FONT_GENERAL", white, Lumo::Rect(0, 350, 800, 200), 0, 0});
        layouts.push_back(bonus);
    }
    {
        // The main menu's greeting with a long name of ten letters (the most a player can
        // type), centred over the "welcome" entry's width ending at its x, one
        // player-button height above it: it stands on the driftwood board beside the
        // anchor, clear of the anchor's iron.
        namespace ML = Builder::MenuLayout;
        const Lumo::Rect welcome = EntryRect("main", "welcome");
        const Lumo::Rect player = EntryRect("main", "is_not_you");
        const Lumo::Rect anchor = EntryRect("game", "anchor");
        Layout main{"main menu",
                    {{"game", "back", 0, 0}, {"game", "anchor", anchor.x, anchor.y},
                     {"main", "is_not_you", player.x, player.y, 3}},
                    {{texts.at("welcome") + ", Maximilian", "FONT_GENERAL", white,
                      Lumo::Rect(welcome.x - welcome.width, welcome.y - player.height, 500, 0), 0, 0}},
                    Lumo::Rect(ML::kNameBoardX, ML::kNameBoardY, ML::kNameBoardW, ML::kNameBoardH),
                    {Box{anchor.x, anchor.y, ML::kNameBoardX - 10, anchor.y + 96}}};
        layouts.push_back(main);
    }
    {
        // The help page: its texts in black on the page, the check box's label in white
        // on its band; the page's rope border runs 14 px inside the window.
        namespace HP = Builder::HelpPage;
        auto pane = [](const HP::Pane& p) { return Box{p.x, p.y, p.x + p.w, p.y + p.h}; };
        Layout help{"help",
                    {{"game", "back", 0, 0}, {"game_sec", "tutorial", 0, 0}},
                    {},
                    Lumo::Rect(14, 14, 772, 572),
                    {pane(HP::kRowPane), pane(HP::kGunPane), pane(HP::kCatchPane)}};
        for (const char* id : {"help_string_1", "help_string_2", "help_string_3", "help_string_4"})
            help.texts.push_back({texts.at(id), "FONT_TUTORIAL", black, EntryRect("help", id), -1, 0});
        help.texts.push_back({texts.at("dont_show"), "FONT_GENERAL", white, EntryRect("help", "dont_show"), -1, 0});
        layouts.push_back(help);
    }
    {
        const Lumo::Rect name = EntryRect("trophy", "name_trophy"), about = EntryRect("trophy", "opis_trophy");
        Layout trophies{"trophies", {{"trophy", "back_trophy", 0, 0}}, {}, Lumo::Rect(0, 470, 800, 130), {}, false};
        for (int n = 0; n < 13; ++n) {
            const std::string id = "troph_" + std::to_string(n);
            trophies.texts.push_back({texts.at(id), "FONT_STAGE_NAME", white, name, 0, 0});
            trophies.texts.push_back({texts.at(id + "_op"), "FONT_STAT_WHITE", white, about, 0, 0});
        }
        layouts.push_back(trophies);
    }
    for (const Layout& layout : layouts)
        ExpectLaidOut(manager, layout);
    manager.FreeGroup("");

    // Each trophy's place lies inside one compartment of the shelves, and the outline of
    // a trophy not won yet stands out from the wood round it.
    namespace TS = Builder::TrophyShelf;
    for (int n = 0; n < 13; ++n) {
        const std::string stem = "troph_" + std::to_string(n);
        SCOPED_TRACE(stem);
        Lumo::Rect place = EntryRect("game", (stem + "_sm").c_str());
        place.width /= 2;
        bool inside = false;
        for (int shelf = 0; shelf < 3; ++shelf)
            for (int c = 0; c < TS::kCompartments[shelf]; ++c) {
                const TS::Compartment k = TS::Get(shelf, c);
                inside = inside || (place.x >= k.x && place.y >= k.y && place.x + place.width <= k.x + k.w &&
                                    place.y + place.height <= k.y + k.h);
            }
        EXPECT_TRUE(inside) << "place " << place.x << ", " << place.y << " size " << place.width << " x "
                            << place.height << " stands across a divider";
        // The outline is drawn 5 px above the place.
        Backdrop shelf;
        shelf.Draw({"trophy", "back_trophy", 0, 0});
        Backdrop wood = shelf;
        shelf.Draw({"game", (stem + "_sm_em").c_str(), place.x, place.y - 5});
        double on = 0, off = 0;
        int onCount = 0, offCount = 0;
        for (int y = place.y - 5; y < place.y - 5 + place.height; ++y)
            for (int x = place.x; x < place.x + place.width; ++x) {
                const uint32_t a = shelf.At(x, y), b = wood.At(x, y);
                const double la = Luminance((a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
                if (a != b) {
                    on += la;
                    ++onCount;
                } else {
                    off += la;
                    ++offCount;
                }
            }
        ASSERT_GT(onCount, 0);
        ASSERT_GT(offCount, 0);
        EXPECT_GE(Contrast(on / onCount, off / offCount), 2.0) << "outline against the wood";
    }

    // The help page's demonstrations: where each moves its pictures' middles (the row of
    // birds, its shot rising from 100 below the fourth and the bird it knocks out
    // falling; the driving gun and the bird on it; the catching gun and the falling
    // prize), grown by the reach of its picture, lies inside its pane; each text stands next to
    // its own pane, nearer to it than to any other.
    namespace HP = Builder::HelpPage;
    // How far a picture's visible pixels (alpha above a quarter, in its first cel)
    // reach from its middle, across and down.
    auto cel = [](const char* section, const char* name) {
        std::pair<int, int> reach{0, 0};
        for (const Lumo::ImageDescriptor& e : ReadSection(section))
            if (Field(e.name) == name) {
                std::unique_ptr<ImageLib::Image> image = DecodeEntryImage(e);
                if (!image)
                    break;
                const int w = image->GetWidth(), h = image->GetHeight() / (e.rows > 0 ? e.rows : 1);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if ((image->GetPixels()[y * w + x] >> 24) > 64) {
                            reach.first = std::max(reach.first, std::abs(2 * x + 1 - w) / 2 + 1);
                            reach.second = std::max(reach.second, std::abs(2 * y + 1 - h) / 2 + 1);
                        }
            }
        EXPECT_GT(reach.first, 0) << name;
        return reach;
    };
    const auto bird = cel("game", "bird2_w");
    const auto gun = cel("game", "gun_basis2");
    const auto prize = cel("game", "bird_bonus3");
    struct Demo {
        const char* what;
        HP::Pane pane;
        Box middles;
        std::pair<int, int> picture;
        const char* text;
    };
    const Demo demos[] = {
        {"row of birds", HP::kRowPane, {440, 70, 735, 171}, bird, "help_string_1"},
        {"driving gun", HP::kGunPane, {110, 128, 271, 151}, gun, "help_string_2"},
        {"catching gun", HP::kCatchPane, {460, 290, 760, 441}, {std::max(gun.first, prize.first), std::max(gun.second, prize.second)}, "help_string_3"},
    };
    auto gap = [](const Lumo::Rect& a, const HP::Pane& b) {
        const int gx = std::max({0, b.x - (a.x + a.width), a.x - (b.x + b.w)});
        const int gy = std::max({0, b.y - (a.y + a.height), a.y - (b.y + b.h)});
        return std::hypot(gx, gy);
    };
    for (const Demo& d : demos) {
        SCOPED_TRACE(d.what);
        const Box drawn{d.middles.x0 - d.picture.first, d.middles.y0 - d.picture.second,
                        d.middles.x1 + d.picture.first, d.middles.y1 + d.picture.second};
        EXPECT_TRUE(drawn.Inside(Lumo::Rect(d.pane.x, d.pane.y, d.pane.w, d.pane.h)))
            << "drawn " << drawn << " outside its pane (" << d.pane.x << ", " << d.pane.y << ") to ("
            << d.pane.x + d.pane.w << ", " << d.pane.y + d.pane.h << ")";
        const Lumo::Rect box = EntryRect("help", d.text);
        for (const Demo& other : demos) {
            if (&other != &d) {
                EXPECT_LT(gap(box, d.pane), gap(box, other.pane)) << d.text << " is nearer to the " << other.what;
            }
        }
        EXPECT_LE(gap(box, d.pane), 24.0) << d.text << " stands away from its pane";
    }
}
