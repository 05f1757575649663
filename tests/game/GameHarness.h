#pragma once
// The game's headless harness: the whole game application over the generated data
// set, in a temporary working folder (the set's files linked in), with music and
// sound that only record what was asked, fixed seeds, and a fixed number of updates
// after loading. The stage runs in it one tick per call, its chains checked after
// every tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicInterface.h"
#include "core/MersenneTwister.h"
#include "core/Paths.h"
#include "game/app/GameApp.h"
#include "game/core/EngineResource.h"
#include "game/core/ImageBank.h"
#include "graphics/MemoryImage.h"
#include "game/core/GameUtilities.h"
#include "game/app/GameBindings.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "game/bonus/GameBonus.h"
#include "ranklet/Exports.h"
#include "platform/cmdline.h"
#include "platform/files.h"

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

    // The score library's folder beside the programs is shared by the tests running at
    // the same time: a start cleans the working folder instead.
    std::string ScoreFilesFolder() const override { return std::string(); }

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
        // The harness runs from the test program's folder, whose player's folder is the
        // tester's own: what the game writes stays beside the test, in the build tree.
        PlatformKeepProgramFolder(nullptr, nullptr);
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
        // Saves and profiles go under the working folder, wherever an application
        // started by an earlier test put the data folder.
        Lumo::SetDataFolder("");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
};

// The descriptors of the common bank of the set ("game"): values and cel rows without
// the pictures, for a stage that runs without the application. Read once.
class HarnessCommonBank {
public:
    static HarnessCommonBank& Get()
    {
        static HarnessCommonBank bank;
        return bank;
    }
    int Value(const char* name) const { return bank ? bank->GetValue(name) : 0; }
    // A blank stand-in with the entry's cel rows; null for a name the bank lacks.
    Lumo::MemoryImage* Image(const char* name)
    {
        const int index = bank ? bank->FindIndex(name) : -1;
        if (index < 0)
            return nullptr;
        std::unique_ptr<Lumo::MemoryImage>& image = images[name];
        if (!image) {
            image = std::make_unique<Lumo::MemoryImage>();
            image->rows = std::max(1, bank->Descriptor(index).rows);
        }
        return image.get();
    }

private:
    HarnessCommonBank()
    {
        const std::filesystem::path file = DataSetFolder() / "data" / "birds.ddm";
        if (!std::filesystem::exists(file))
            return;
        catalogue = std::make_unique<Lumo::CEngineResource>(file.string());
        bank = std::make_unique<Lumo::CEngineImageBase>(catalogue.get(), nullptr);
        bank->LoadDescriptors("game");
    }
    std::unique_ptr<Lumo::CEngineResource> catalogue;
    std::unique_ptr<Lumo::CEngineImageBase> bank;
    std::map<std::string, std::unique_ptr<Lumo::MemoryImage>> images;
};

// The stage as the harness runs it: sounds and music are recorded, not played; the
// common bank's values and cel rows come from the set's catalogue.
class HarnessStage : public Lumo::CGame {
public:
    HarnessStage(std::vector<int>& sounds, RecordingMusic& music) : CGame("game_st"), sounds(sounds), music(music) {}
    void PlaySound(int id) override { sounds.push_back(id); }
    Lumo::MusicInterface* Music() override { return &music; }
    int GetCommonValue(const char* name) override { return HarnessCommonBank::Get().Value(name); }
    Lumo::MemoryImage* GetCommonImage(const char* name) override { return HarnessCommonBank::Get().Image(name); }

private:
    std::vector<int>& sounds;
    RecordingMusic& music;

public:
    // Screen changes and comic pages the stage asked for, in order: (to, from).
    void FadeTo(int to, int from, int) override { fades.push_back({to, from}); }
    void RequestComic(const char* name, int nextScreen) override
    {
        comicName = name;
        comicNext = nextScreen;
    }
    std::vector<std::pair<int, int>> fades;
    std::string comicName;
    int comicNext = 0;
    // When set, every text the stage looks up is its own id, so a test reads which
    // text a caption shows; otherwise the texts given here come before the application's.
    bool textsAreIds = false;
    std::map<std::string, std::string> texts;
    const char* GetText(const char* id) override
    {
        if (textsAreIds)
            return id;
        auto found = texts.find(id);
        return found != texts.end() ? found->second.c_str() : CGame::GetText(id);
    }
};

// A player scripted through the stage's own mouse input: it picks a bird of the gun's
// colour with a neighbour of that colour, moves the gun under where that bird will be
// when the shot arrives, and clicks; it swaps when only the next colour has such a
// target. It acts once the gun is idle and the start delay is over.
class StageBot {
public:
    explicit StageBot(Lumo::CGame& game) : game(game) {}

    // One decision before a tick; true when it clicked.
    bool Act()
    {
        Lumo::CGun& gun = game.gun;
        if (!gun.active || gun.firing || game.startDelay.second > 0 || !game.Playing())
            return false;
        if (aimed) {
            // The gun was placed on the previous tick: fire now.
            aimed = false;
            game.OnMouseDown(mouseX, 500, 1);
            ++shots;
            return true;
        }
        const Lumo::CBird* target = PickTarget(gun.current.colour);
        if (!target && PickTarget(gun.next.colour)) {
            game.OnMouseDown(mouseX, 500, -1);
            ++swaps;
            return true;
        }
        if (!target)
            target = AnyBird(gun.current.colour);
        if (!target)
            return false;
        mouseX = static_cast<int>(std::lround(LeadX(*target)));
        game.OnMouseMove(mouseX, 500);
        aimed = true;
        return false;
    }

    int shots = 0;
    int swaps = 0;

private:
    bool Shootable(const Lumo::CBird& b) const
    {
        return b.state == Lumo::kBirdOnPath && b.colour != Lumo::kLeaderColour && !b.inShade && b.x > 60.0f &&
               b.x < 740.0f && b.y > 0.0f && b.y < game.gun.current.y - 120.0f;
    }
    // The rearmost shootable bird that has an attached neighbour of its colour.
    const Lumo::CBird* PickTarget(int colour) const
    {
        for (int p = 0; p < game.PathCount(); ++p)
            for (const Lumo::CBird* b = game.chains[static_cast<size_t>(p)].tail; b; b = b->next) {
                if (!Shootable(*b) || b->colour != colour)
                    continue;
                const bool pairBehind = b->attached && b->prev && b->prev->colour == colour;
                const bool pairAhead = b->next && b->next->attached && b->next->colour == colour;
                if (pairBehind || pairAhead)
                    return b;
            }
        return nullptr;
    }
    const Lumo::CBird* AnyBird(int colour) const
    {
        const Lumo::CBird* any = nullptr;
        for (int p = 0; p < game.PathCount(); ++p)
            for (const Lumo::CBird* b = game.chains[static_cast<size_t>(p)].tail; b; b = b->next)
                if (Shootable(*b) && (b->colour == colour || any == nullptr))
                    any = b;
        return any;
    }
    // Where the bird will be when a shot fired from under it arrives: the click waits
    // one tick, the shot leaves after five fire rows and flies up to the bird.
    float LeadX(const Lumo::CBird& b) const
    {
        const Lumo::CGun& gun = game.gun;
        const float rise = 4.0f * Lumo::CGun::kRise;
        const float speed = std::max(1.0f, gun.Entry().dy * Lumo::gGameSettings.vel_fly_koof);
        const float flight = std::max(0.0f, (gun.current.y - rise - b.y) / speed);
        const float ticks = 1.0f + static_cast<float>(Lumo::CGun::kShotFrame * gun.firePeriod) + flight;
        return b.x + std::cos(b.pathAngle) * b.speed * ticks;
    }

    Lumo::CGame& game;
    bool aimed = false;
    int mouseX = 400;

public:
    // As Act, but aiming at the tutorial's hint target (with none it waits).
    bool ActOnHint() { return game.hintTarget ? ActOn(*game.hintTarget) : false; }
    // One decision aimed at the given bird instead of the bot's own pick: the gun is
    // placed under where the bird will be while it is shootable, and fires on the next
    // tick. True when it clicked.
    bool ActOn(const Lumo::CBird& target)
    {
        Lumo::CGun& gun = game.gun;
        if (!gun.active || gun.firing || game.startDelay.second > 0 || !game.Playing())
            return false;
        if (aimed) {
            aimed = false;
            game.OnMouseDown(mouseX, 500, 1);
            ++shots;
            return true;
        }
        if (!Shootable(target))
            return false;
        mouseX = static_cast<int>(std::lround(LeadX(target)));
        game.OnMouseMove(mouseX, 500);
        aimed = true;
        return false;
    }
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

    // Ticks with the bot acting before each; false when the chains broke. The points of
    // the score pop-ups posted during these ticks add to popUpPoints.
    bool PlayBot(StageBot& bot, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            bot.Act();
            if (!Tick())
                return false;
            popUpPoints += FreshPopUpPoints(*stage);
        }
        return true;
    }
    // The points of the pop-ups posted by the last tick: they are the ones not yet faded.
    static int FreshPopUpPoints(const Lumo::CGame& game)
    {
        int sum = 0;
        for (const Lumo::ScoreTextSlot& slot : game.scoreTexts)
            if (slot.active && slot.alpha == 255)
                sum += std::stoi(slot.firstLine);
        return sum;
    }
    int popUpPoints = 0;

    // Moves every bird of a path's chain by delta along the path (onto the board).
    void ShiftChain(int path, float delta)
    {
        for (Lumo::CBird* b = stage->chains[static_cast<size_t>(path)].tail; b; b = b->next)
            b->MoveAlongPath(delta);
    }
    // Gives the chain birds behind the leader the colours, from the tail forward, and
    // counts the board again.
    void PaintChain(int path, const std::vector<int>& colours)
    {
        size_t i = 0;
        for (Lumo::CBird* b = stage->chains[static_cast<size_t>(path)].tail; b && i < colours.size(); b = b->next)
            if (b->colour != Lumo::kLeaderColour)
                b->colour = colours[i++];
        Recount();
    }
    void Recount()
    {
        stage->colourCounts.fill(0);
        for (const Lumo::BirdChain& chain : stage->chains)
            for (const Lumo::CBird* b = chain.tail; b; b = b->next)
                if (b->colour >= 0 && b->colour < 8)
                    ++stage->colourCounts[static_cast<size_t>(b->colour)];
    }
    // The chain birds of a path from the tail forward.
    std::vector<Lumo::CBird*> ChainBirds(int path) const
    {
        std::vector<Lumo::CBird*> birds;
        for (Lumo::CBird* b = stage->chains[static_cast<size_t>(path)].tail; b; b = b->next)
            birds.push_back(b);
        return birds;
    }
    std::vector<int> ChainColours(int path) const
    {
        std::vector<int> colours;
        for (const Lumo::CBird* b : ChainBirds(path))
            colours.push_back(b->colour);
        return colours;
    }
    // A shot of the colour and kind flying at (x, y) in the first free slot.
    Lumo::CBird& LaunchShot(int colour, float x, float y, int kind = Lumo::kKindOrdinary, float vy = -10.0f)
    {
        for (Lumo::CBird& slot : stage->shots)
            if (slot.state == Lumo::kBirdFree) {
                slot = Lumo::CBird();
                slot.colour = colour;
                slot.kind = kind;
                slot.state = Lumo::kBirdFlying;
                slot.alpha = 255;
                slot.x = x;
                slot.y = y;
                slot.vy = vy;
                return slot;
            }
        ADD_FAILURE() << "no free shot slot";
        return stage->shots[0];
    }
    // Runs out the start delay without moving the board.
    void SkipStartDelay() { stage->startDelay.second = 0; }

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
            // Per record of the store: 1 in the chain, 2 free.
            std::vector<uint8_t> seen(chain.store.size(), 0);
            size_t inChain = 0, free = 0;
            const Lumo::CBird* last = nullptr;
            for (const Lumo::CBird* b = chain.tail; b; b = b->next) {
                if (!inStore(b) || seen[static_cast<size_t>(b - begin)] != 0) {
                    out << "path " << p << ": a chain record is outside the store or seen twice; ";
                    break;
                }
                seen[static_cast<size_t>(b - begin)] = 1;
                ++inChain;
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
            for (const Lumo::CBird* b : chain.freeList) {
                const uint8_t mark = inStore(b) ? seen[static_cast<size_t>(b - begin)] : 0;
                if (!inStore(b) || mark == 2)
                    out << "path " << p << ": a free-list entry is outside the store or listed twice; ";
                else if (mark == 1)
                    out << "path " << p << ": a record is both in the chain and free; ";
                else if (b->state != Lumo::kBirdFree)
                    out << "path " << p << ": a free record is in state " << b->state << "; ";
                else {
                    seen[static_cast<size_t>(b - begin)] = 2;
                    ++free;
                }
            }
            if (inChain + free != chain.store.size())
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

    // Every bird of the path goes back to its free list, as after the path's last burst.
    void EmptyPath(int path)
    {
        Lumo::BirdChain& chain = stage->chains[static_cast<size_t>(path)];
        for (Lumo::CBird* b : ChainBirds(path)) {
            b->state = Lumo::kBirdFree;
            b->next = b->prev = nullptr;
            chain.freeList.push_back(b);
        }
        chain.head = chain.tail = nullptr;
        Recount();
    }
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
