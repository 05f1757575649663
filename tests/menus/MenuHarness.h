#pragma once
// The menu screens over the generated data set: the game harness with the menu makers
// registered, a profile written before the start, and a script of steps run one per
// update once loading is done (each step waits until it is ready, then acts).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameHarness.h"
#include "game/app/Fade.h"
#include "game/app/Screens.h"
#include "game/core/GameFiles.h"
#include "game/core/Profiles.h"
#include "game/menus/MenuMap.h"
#include "game/menus/MenuScreens.h"
#include "widgets/WidgetManager.h"

namespace LumoTest {

// A player's adventure position (chapter and level from 0) and score.
struct AdventureProfile {
    int chapter = 0;
    int level = 0;
    int highestChapter = 0;
    int highestLevel = 0;
    int score = 0;
    bool noHelpScreen = false;
    int timedChapter = 0;  // the other mode's chapter, which the adventure ignores
    int lives = 3;
};

inline void WriteProfileFile(const std::string& name, const AdventureProfile& p)
{
    Lumo::ProfileList list;
    auto record = std::make_unique<Lumo::ProfileRecord>();
    *record = Lumo::ProfileRecord{};
    std::snprintf(record->name, sizeof record->name, "%s", name.c_str());
    record->fullScreen = 0;
    record->acceleration = 1;
    record->musicVolume = 0.5f;
    record->soundVolume = 0.5f;
    const int adventure = 1;
    record->progress[2 * Lumo::kProgressChapter + adventure] = p.chapter;
    record->progress[2 * Lumo::kProgressLevel + adventure] = p.level;
    record->progress[2 * Lumo::kProgressHighestChapter + adventure] = p.highestChapter;
    record->progress[2 * Lumo::kProgressHighestLevel + adventure] = p.highestLevel;
    record->progress[2 * Lumo::kProgressScore + adventure] = p.score;
    record->progress[2 * Lumo::kProgressLives + adventure] = p.lives;
    record->progress[2 * Lumo::kProgressChapter] = p.timedChapter;
    record->progress[2 * Lumo::kProgressHighestChapter] = p.timedChapter;
    record->noHelpScreen = p.noHelpScreen ? 1 : 0;
    list.header.count = 1;
    std::snprintf(list.header.currentName, sizeof list.header.currentName, "%s", name.c_str());
    list.header.recordSize = Lumo::kProfileRecordSize;
    list.records.push_back(std::move(record));
    const std::vector<uint8_t> bytes = Lumo::EncodeProfiles(list);
    FILE* file = std::fopen("profile.dat", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Several players in file order, `current` named in the header; each with a score of
// 100 times its position (the first has none) and music at 0.1 times its position + 0.1.
inline void WritePlayers(const std::vector<std::string>& names, const std::string& current)
{
    Lumo::ProfileList list;
    int position = 0;
    for (const std::string& name : names) {
        auto record = std::make_unique<Lumo::ProfileRecord>();
        *record = Lumo::ProfileRecord{};
        std::snprintf(record->name, sizeof record->name, "%s", name.c_str());
        record->musicVolume = 0.1f * static_cast<float>(position) + 0.1f;
        record->soundVolume = 0.5f;
        record->progress[2 * Lumo::kProgressScore + 1] = 100 * position;
        record->progress[2 * Lumo::kProgressLives + 1] = 3;
        list.records.push_back(std::move(record));
        ++position;
    }
    list.header.count = static_cast<int32_t>(names.size());
    std::snprintf(list.header.currentName, sizeof list.header.currentName, "%s", current.c_str());
    list.header.recordSize = Lumo::kProfileRecordSize;
    const std::vector<uint8_t> bytes = Lumo::EncodeProfiles(list);
    FILE* file = std::fopen("profile.dat", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The players profile.dat holds now, in file order.
inline std::vector<std::string> PlayersOnDisk()
{
    std::vector<std::string> names;
    FILE* file = std::fopen("profile.dat", "rb");
    if (!file)
        return names;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    Lumo::ProfileList list;
    if (Lumo::ParseProfiles(bytes.data(), bytes.size(), list) == Lumo::ProfileParse::Loaded)
        for (const auto& record : list.records)
            names.push_back(record->name);
    return names;
}

// Stands in for the stage and the bonus level until they exist.
class StandInLevel : public Lumo::CBaseMenu {};

struct StandInStarters {
    static inline int calls = 0;
    static inline bool loads = true;
    static Lumo::Widget* Start()
    {
        ++calls;
        return loads ? new StandInLevel() : nullptr;
    }
};

class MenuHarness : public GameHarness {
protected:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    // The screens need the catalogue, the settings and the levels; each image entry
    // they lack leaves only an empty picture.
    bool DataReady() const override { return std::filesystem::exists(DataSetFolder() / "data" / "birds.ddm"); }

    void SetUp() override
    {
        GameHarness::SetUp();
        if (IsSkipped())
            return;
        MirrorDataFolder();
        Lumo::RegisterMenuScreens();
        Lumo::RegisterNewGameStarter(nullptr);
        Lumo::RegisterBonusLevelStarter(nullptr);
        StandInStarters::calls = 0;
        StandInStarters::loads = true;
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
        Lumo::RegisterNewGameStarter(nullptr);
        Lumo::RegisterBonusLevelStarter(nullptr);
        GameHarness::TearDown();
    }

    // The set's data folder as folders of links, so that a test may add or take away a
    // level file of its own without touching the set.
    void MirrorDataFolder()
    {
        namespace fs = std::filesystem;
        fs::remove(folder / "data");
        fs::create_directory(folder / "data");
        for (const fs::directory_entry& entry : fs::directory_iterator(DataSetFolder() / "data")) {
            const fs::path name = entry.path().filename();
            if (name != "levels") {
                fs::create_symlink(entry.path(), folder / "data" / name);
                continue;
            }
            fs::create_directory(folder / "data" / "levels");
            for (const fs::directory_entry& level : fs::directory_iterator(entry.path()))
                fs::create_symlink(level.path(), folder / "data" / "levels" / level.path().filename());
        }
    }

    // Starts the game and runs the steps once loading is done; false when a step was
    // still waiting when the update limit ran out. The application stays for checks.
    bool Run(std::vector<Step> steps, int updateLimit = 3000)
    {
        app = new HarnessApp(updateLimit);
        if (app->Init() == 0)
            return false;
        size_t next = 0;
        app->afterEachUpdate = [&] {
            if (!app->loadingFinished)
                return;
            while (next < steps.size() && steps[next].ready()) {
                steps[next].act();
                ++next;
            }
            if (next == steps.size())
                app->StopApp();
        };
        app->Run();
        app->afterEachUpdate = nullptr;
        return next == steps.size();
    }

    // Ready when the fade has ended over screen `id`.
    std::function<bool()> Showing(int id)
    {
        return [this, id] { return app->screens[id] != nullptr && app->fade->state == Lumo::CFade::kFinished; };
    }
    static std::function<bool()> Now()
    {
        return [] { return true; };
    }
    // A step that waits `n` updates.
    static Step Wait(int n)
    {
        auto left = std::make_shared<int>(n);
        return {[left] { return --*left <= 0; }, [] {}};
    }
    // Fades from the loading screen to `id` (what the screens' own buttons lead to).
    Step GoTo(int id, int param = 0)
    {
        return {Showing(Lumo::kScreenLoading),
                [this, id, param] { app->FadeToScreen(id, Lumo::kScreenLoading, param); }};
    }
    void MoveMouse(int x, int y) { app->widgetManager->HandleMouseMove(x, y); }
    void Click(int x, int y)
    {
        app->widgetManager->HandleMouseDown(x, y, 1);
        app->widgetManager->HandleMouseUp(x, y, 1);
    }
    // A layout entry the set lacks leaves a widget without a size; it gets one so that
    // the road behind it is tested either way.
    static void EnsureClickable(Lumo::Widget* widget)
    {
        if (widget->width <= 0 || widget->height <= 0)
            widget->Resize(widget->x, widget->y, 40, 20);
    }
    void ClickCentre(const Lumo::Widget* widget)
    {
        const Lumo::WidgetContainer::Position root = widget->GetRootPosition();
        Click(root.x + widget->width / 2, root.y + widget->height / 2);
    }

    HarnessApp* app = nullptr;
};

}  // namespace LumoTest
