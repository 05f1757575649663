#pragma once
// The game's headless harness: the whole game application over the generated data
// set, in a temporary working folder (the set's files linked in), with music and
// sound that only record what was asked, fixed seeds, and a fixed number of updates
// after loading. The stage runs in it one tick per call, its chains checked after
// every tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicInterface.h"
#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/core/GameUtilities.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "game/bonus/GameBonus.h"
#include "ranklet/Exports.h"
#include "platform/cmdline.h"

namespace LumoTest {

inline std::filesystem::path DataSetFolder() { return LUMO_DATASET_DIR; }

inline bool DataSetBuilt() { return std::filesystem::exists(DataSetFolder() / "data" / "game.ddi"); }

// Silent music that keeps the fades it was asked for, in order.
class RecordingMusic : public Lumo::MusicInterface {
public:
    struct Fade {
        bool in;
        int32_t id;
        double step;
    };
    void FadeSongIn(int32_t id, int32_t, double step, bool) override { fades.push_back({true, id, step}); }
    void FadeSongOut(int32_t id, bool, double step) override { fades.push_back({false, id, step}); }
    std::vector<Fade> fades;
};

class HarnessApp : public Lumo::GameApp {
public:
    // Stops `updatesAfterLoading` updates after the step that follows loading.
    explicit HarnessApp(int updatesAfterLoading) : updatesLeft(updatesAfterLoading)
    {
        // The test program's own arguments are not the game's, and a game running
        // elsewhere on the machine is no reason to hand over to it.
        commandLineRead = true;
        singleInstance = false;
    }

    // Music is silent and sounds are not played: both are recorded. The working folder
    // stays the test's.
    Lumo::MusicInterface* MakeMusicPlayer(HWND) override
    {
        music = new RecordingMusic();
        return music;
    }
    void PlaySoundById(int id) override { sounds.push_back(id); }
    void PlaySoundPanned(int id, int) override { sounds.push_back(id); }
    int SoundCount(int id) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), id)); }
    bool OverrideChangeDir(const std::string&) override { return true; }

    int32_t Init() override
    {
        const int32_t result = GameApp::Init();
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        return result;
    }
    void OnLoadingFinished() override
    {
        GameApp::OnLoadingFinished();
        loadingFinished = true;
    }
    void RunUpdate() override
    {
        GameApp::RunUpdate();
        if (afterEachUpdate)
            afterEachUpdate();
        if (loadingFinished && --updatesLeft <= 0)
            StopApp();
        // A start that never finishes loading is stopped rather than hanging the test.
        if (++updates > 20000)
            StopApp();
    }
    void SetLoadingProgress(float value) override
    {
        GameApp::SetLoadingProgress(value);
        std::lock_guard<std::mutex> lock(progressMutex);
        progress.push_back(value);
    }
    std::vector<float> Progress()
    {
        std::lock_guard<std::mutex> lock(progressMutex);
        return progress;
    }

    bool loadingFinished = false;
    int updatesLeft;
    int updates = 0;
    std::function<void()> afterEachUpdate;
    RecordingMusic* music = nullptr;  // owned by the application
    std::vector<int> sounds;

private:
    std::mutex progressMutex;
    std::vector<float> progress;
};

// A temporary working folder holding links to the data set's files. With
// `writableLevels` the data folder and its levels folder are real folders of links,
// so that a test can write a level of its own without touching the set.
inline std::filesystem::path MakeHarnessFolder(bool writableLevels)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-harness-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    const std::filesystem::path folder = pattern;
    for (const char* name : {"game.ini", "Ranklet.ini", "Ranklet.ini.crc"})
        if (std::filesystem::exists(DataSetFolder() / name))
            std::filesystem::create_symlink(DataSetFolder() / name, folder / name);
    if (!writableLevels) {
        if (std::filesystem::exists(DataSetFolder() / "data"))
            std::filesystem::create_symlink(DataSetFolder() / "data", folder / "data");
        return folder;
    }
    auto linkEntries = [](const std::filesystem::path& from, const std::filesystem::path& to, const char* real) {
        std::filesystem::create_directories(to);
        if (!std::filesystem::exists(from))
            return;
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.path().filename() != real)
                std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    };
    linkEntries(DataSetFolder() / "data", folder / "data", "levels");
    linkEntries(DataSetFolder() / "data" / "levels", folder / "data" / "levels", "");
    return folder;
}

// The whole application over the data set in a temporary working folder.
class GameHarness : public ::testing::Test {
protected:
    // What the fixture needs of the generated set; a fixture over less overrides it.
    virtual bool DataReady() const { return DataSetBuilt(); }

    void SetUp() override
    {
        if (!DataReady())
            GTEST_SKIP() << "the data set is not built";
        EnterFolder();
        // The test runner's own arguments (a test filter) are no options of the game.
        PlatformTestSetCommandLine("birds");
    }
    void TearDown() override
    {
        PlatformTestSetCommandLine(nullptr);
        if (folder.empty())
            return;
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void EnterFolder(bool writableLevels = false)
    {
        folder = MakeHarnessFolder(writableLevels);
        ASSERT_FALSE(folder.empty());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
};

// The stage as the harness runs it: sounds and music are recorded, not played.
class HarnessStage : public Lumo::CGame {
public:
    HarnessStage(std::vector<int>& sounds, RecordingMusic& music) : CGame("game_st"), sounds(sounds), music(music) {}
    void PlaySound(int id) override { sounds.push_back(id); }
    Lumo::MusicInterface* Music() override { return &music; }

private:
    std::vector<int>& sounds;
    RecordingMusic& music;
};

// The stage without a window: the game's settings and the generated levels from the
// set (or small designed levels), the real score library, a profile in memory, and
// fixed seeds. One Tick is one update of the stage, after which the chains are
// checked.
class StageHarness : public GameHarness {
protected:
    void SetUp() override
    {
        EnterFolder(true);
        std::string error;
        if (!Lumo::ReadGameSettings(Lumo::gGameSettings, Lumo::gStageTable, error))
            Lumo::gGameSettings = Lumo::GameSettings{};
        // Every sound gets an id of its own, so that what was asked can be told apart.
        int id = 0;
#define LUMO_HARNESS_SOUND_ID(name) Lumo::name = id++;
        LUMO_GAME_SOUNDS(LUMO_HARNESS_SOUND_ID)
#undef LUMO_HARNESS_SOUND_ID
        RZHScoreInit(10, 2, "EMPTY");
        Lumo::gGameMode = 1;
    }
    void TearDown() override
    {
        stage.reset();
        RZHScoreFInit();
        Lumo::gProfiles.records.clear();
        Lumo::gProfiles.current = nullptr;
        GameHarness::TearDown();
    }

    // The profile "Tester" at the level, both counted from 0, with score and lives.
    void UseProfile(int chapter, int levelNo, int score = 0, int lives = 3)
    {
        if (Lumo::gProfiles.current == nullptr) {
            ASSERT_TRUE(Lumo::CreateProfile("Tester"));
        }
        SetLevel(chapter, levelNo);
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressScore) = score;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLives) = lives;
    }
    static void SetLevel(int chapter, int levelNo)
    {
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressChapter) = chapter;
        Lumo::ProfileProgress(*Lumo::gProfiles.current, Lumo::kProgressLevel) = levelNo;
    }
    // The generated level file of the profile values (chapter, level) exists.
    static bool SetHasLevel(int chapter, int levelNo)
    {
        return std::filesystem::exists("data/levels/level" + std::to_string(chapter + 1) + "-" +
                                       std::to_string(levelNo + 1) + ".lev");
    }

    // Makes the stage with fixed seeds and starts the profile's level; false when the
    // level did not start.
    bool StartStage(uint32_t gameSeed = 12345, uint32_t frameworkSeed = 6789)
    {
        stage.reset();
        Lumo::SetGameRandomSeed(gameSeed);
        Lumo::RandomSeed(frameworkSeed);
        stage = std::make_unique<HarnessStage>(sounds, music);
        return stage->LoadLevel(false);
    }

    // Writes a designed level as level (chapter, level) of the working folder, both
    // counted from 1 as in the file name, replacing the set's file.
    static void WriteLevel(int chapter, int levelNo, const Lumo::LevelData& level)
    {
        const std::string name = "data/levels/level" + std::to_string(chapter) + "-" + std::to_string(levelNo) + ".lev";
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
        ASSERT_TRUE(Lumo::WriteLevelFile(name, level));
    }

    // Ticks of the stage, each followed by the chain invariants; false (with the
    // failure reported) when they do not hold.
    bool Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            stage->Update();
            const std::string broken = CheckChains(*stage);
            if (!broken.empty()) {
                ADD_FAILURE() << "after tick " << stage->TickCount() << ": " << broken;
                return false;
            }
        }
        return true;
    }

    int SoundCount(int id) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), id)); }

    // Every record of a path is in its chain or in its free list, never both; links
    // are symmetric; outside the tutorial the colour counts are the chain birds of
    // each colour. Empty when all hold, else what broke.
    static std::string CheckChains(const Lumo::CGame& game)
    {
        std::ostringstream out;
        std::array<int, 8> counted{};
        for (int p = 0; p < Lumo::kPlayedPathCount; ++p) {
            const Lumo::BirdChain& chain = game.chains[static_cast<size_t>(p)];
            if (p >= game.PathCount()) {
                if (!chain.store.empty() || chain.head || chain.tail)
                    out << "path " << p << " is not played but holds records; ";
                continue;
            }
            const Lumo::CBird* begin = chain.store.data();
            const Lumo::CBird* end = begin + chain.store.size();
            auto inStore = [&](const Lumo::CBird* b) { return b >= begin && b < end; };
            std::set<const Lumo::CBird*> inChain;
            const Lumo::CBird* last = nullptr;
            for (const Lumo::CBird* b = chain.tail; b; b = b->next) {
                if (!inStore(b) || !inChain.insert(b).second) {
                    out << "path " << p << ": a chain record is outside the store or seen twice; ";
                    break;
                }
                if (b->prev != last)
                    out << "path " << p << ": links are not symmetric at distance " << b->distance << "; ";
                if (b->state != Lumo::kBirdOnPath)
                    out << "path " << p << ": a chain bird is in state " << b->state << "; ";
                if (b->colour >= 0 && b->colour < 8)
                    ++counted[static_cast<size_t>(b->colour)];
                last = b;
            }
            if (last != chain.head)
                out << "path " << p << ": the walk from the tail does not end at the head; ";
            std::set<const Lumo::CBird*> free;
            for (const Lumo::CBird* b : chain.freeList) {
                if (!inStore(b) || !free.insert(b).second)
                    out << "path " << p << ": a free-list entry is outside the store or listed twice; ";
                else if (inChain.count(b))
                    out << "path " << p << ": a record is both in the chain and free; ";
                else if (b->state != Lumo::kBirdFree)
                    out << "path " << p << ": a free record is in state " << b->state << "; ";
            }
            if (inChain.size() + free.size() != chain.store.size())
                out << "path " << p << ": some records are neither in the chain nor free; ";
        }
        if (!game.TutorialOn())
            for (size_t c = 0; c < counted.size(); ++c)
                if (counted[c] != game.colourCounts[c])
                    out << "colour " << c << " counted " << game.colourCounts[c] << ", on the board " << counted[c]
                        << "; ";
        return out.str();
    }

    std::vector<int> sounds;
    RecordingMusic music;
    std::unique_ptr<HarnessStage> stage;
};

// The bonus level as the harness runs it: sounds, music and screen switches recorded.
class HarnessBonus : public Lumo::CGameBonus {
public:
    HarnessBonus(std::vector<int>& sounds, RecordingMusic& music) : CGameBonus("game_st"), sounds(sounds), music(music)
    {
    }
    void PlaySound(int id) override { sounds.push_back(id); }
    Lumo::MusicInterface* Music() override { return &music; }
    void FadeTo(int to, int from, int) override { fades.push_back({to, from}); }

    std::vector<std::pair<int, int>> fades;

private:
    std::vector<int>& sounds;
    RecordingMusic& music;
};

// The bonus level without a window, over the same settings, score library and profile
// as the stage harness. One BonusTick is one update of the bonus level.
class BonusHarness : public StageHarness {
protected:
    void TearDown() override
    {
        bonus.reset();
        StageHarness::TearDown();
    }
    bool StartBonus(uint32_t gameSeed = 12345, uint32_t frameworkSeed = 6789)
    {
        bonus.reset();
        Lumo::SetGameRandomSeed(gameSeed);
        Lumo::RandomSeed(frameworkSeed);
        bonus = std::make_unique<HarnessBonus>(sounds, music);
        return bonus->LoadLevel(false);
    }
    // Updates until `done` (checked before each) or `limit`; the number run. With
    // `catching` the boat stands under the lowest falling element over the water, as a
    // player's mouse would put it.
    int BonusTicksUntil(const std::function<bool()>& done, bool catching, int limit = 100000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            if (catching) {
                const Lumo::BonusElement* lowest = nullptr;
                for (const Lumo::BonusElement& e : bonus->field.elements)
                    if (e.state == Lumo::kElementFlying && e.vy > 0.0f && e.x < Lumo::gBonusGeometry.grenzRight &&
                        (!lowest || e.y > lowest->y))
                        lowest = &e;
                if (lowest)
                    bonus->OnMouseMove(static_cast<int>(lowest->x) + 4, 300);
            }
            bonus->Update();
        }
        ADD_FAILURE() << "not done after " << limit << " updates";
        return limit;
    }

    std::unique_ptr<HarnessBonus> bonus;
};

}  // namespace LumoTest
