/*
 * Turns the outcome of a won level into text, advances and saves the profile, then plays the
 * result back step by step. The constructor does the lasting work in a fixed order: it reads the
 * position of the level just won, formats the record, statistics and total, and only then calls
 * MoveProgressOn and SaveProfiles. Update runs a countdown that calls RevealNext for each step and
 * finally opens a trophy dialog if one is due. Draw shows values by the revealed flags, and
 * Continue picks the next screen from the stageComplete and gameComplete flags kept at
 * construction.
 */
#include "game/menus/LevelResults.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "audio/MusicInterface.h"
#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/MenuScenery.h"
#include "game/app/ScoreReport.h"
#include "game/app/Screens.h"
#include "game/app/StageImages.h"
#include "game/core/GameUtilities.h"
#include "game/core/LevelFile.h"
#include "game/core/Profiles.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/GameDialog.h"
#include "game/menus/MenuMap.h"
#include "game/menus/TrophyDialog.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

// Null until a source is registered; the constructor then works with a default outcome of zero
// statistics and no trophy.
LevelOutcomeSource gLevelOutcomeSource = nullptr;

constexpr int kSparkTemplate = 51;

// The layout entry of each line, by CMenuNextLevel::Line.
constexpr const char* kLineEntries[CMenuNextLevel::kLines] = {"lev_score", "shots",     "max_chain",    "accuracy",
                                                              "max_combo", "treasures", "overal_scores"};

// The dancers' images by kind: 0 rolls happily, 1 cheers, 2 and 3 jump.
MemoryImage* DancerImage(int kind, int colour)
{
    // The colour indexes the image arrays directly, so a value outside them gives no image, and
    // Draw leaves that bird out.
    if (colour < 0 || colour >= kStageBirdColours)
        return nullptr;
    switch (kind) {
    case 0: return gStageImageRefs.birdHappM[colour];
    case 1: return gStageImageRefs.birdJoy[colour];
    default: return gStageImageRefs.birdJump[colour];
    }
}

// A missing image counts as one row, so the frame limits in DanceBirds stay at least 1.
int RowsOf(const MemoryImage* image) { return image ? image->rows : 1; }

}  // namespace

void RegisterLevelOutcomeSource(LevelOutcomeSource source) { gLevelOutcomeSource = source; }

// For example, 7 shots with 2 misses give 500 / 7 = 71. Truncation means 199 hits out of 200 give
// 99, so 100 is reached only without a miss.
int ShotAccuracy(int shots, int misses)
{
    if (shots <= 0)
        return 0;
    // Widened before the multiplication by 100, which could overflow an int for large counts.
    return static_cast<int>((static_cast<long long>(shots) - misses) * 100 / shots);
}

ProgressStep MoveProgressOn(ProfileRecord& profile)
{
    ProgressStep step;
    // These are references into the profile, so each assignment below changes the stored progress
    // at once.
    int32_t& chapter = ProfileProgress(profile, kProgressChapter);
    int32_t& level = ProfileProgress(profile, kProgressLevel);
    int32_t& highestChapter = ProfileProgress(profile, kProgressHighestChapter);
    int32_t& highestLevel = ProfileProgress(profile, kProgressHighestLevel);
    // Both pairs are clamped before use, because the comparisons and MapLevelsOf below rely on a
    // position inside the stage table.
    ClampMapPosition(chapter, level);
    ClampMapPosition(highestChapter, highestLevel);
    // Without stages there is no next level; the step reports nothing complete and the position is
    // not advanced.
    const int stages = MapStageCount();
    if (stages == 0)
        return step;
    // Chapters and levels count from 0: with 5 stages, and 10 levels in the last, this holds at
    // chapter 4, level 9.
    if (chapter + 1 == stages && level + 1 >= MapLevelsOf(chapter)) {
        // The game is won: the player stays on the last level with a fresh score, and
        // the finished game goes to the score table first.
        step.stageComplete = step.gameComplete = true;
        ReportGameEnd();
        ResetProfileProgress(profile);
        // Written after the reset so that it cannot undo them. As chapter and level are
        // references, the values copied are those the profile holds after the reset.
        highestChapter = chapter;
        highestLevel = level;
        return step;
    }
    // With 10 levels in a stage, level 8 becomes 9 and stays in the stage, while level 9 becomes
    // level 0 of the next chapter.
    ++level;
    if (level >= MapLevelsOf(chapter)) {
        ++chapter;
        level = 0;
        step.stageComplete = true;
        // The highest position only moves forward, so replaying an earlier level leaves it alone.
        // Entering a new highest chapter restarts its level at 0, because levels are compared only
        // within the same chapter.
        if (chapter > highestChapter) {
            highestChapter = chapter;
            highestLevel = 0;
        }
    } else if (chapter == highestChapter && level > highestLevel) {
        highestLevel = level;
    }
    return step;
}

CMenuNextLevel::CMenuNextLevel(const char* section)
{
    PlaceBirds();
    LoadOwnBank(section);
    backMenu = GetCommonImage("back_menu");
    {
        Rect place;
        GetCommonRect(place, "back_menu");
        backMenuX = place.x;
        backMenuY = place.y;
    }
    // Must come before ReadBonusLevel, which replaces some of these labels and rectangles.
    TakeLabels();

    // Asked for once and kept in a local: the source clears the bonus trophy as it hands the
    // outcome over, so a second call would lose it.
    const LevelOutcome outcome = gLevelOutcomeSource ? gLevelOutcomeSource() : LevelOutcome{};
    ProfileRecord* profile = gProfiles.current;
    int32_t chapter = 0;
    int32_t level = 0;
    // The position still names the level just won. Caption, record path and trophy rule all need
    // it, so it is copied out before MoveProgressOn changes it. Without a profile the caption is
    // that of chapter 0, level 0.
    if (profile) {
        ClampMapPosition(ProfileProgress(*profile, kProgressChapter), ProfileProgress(*profile, kProgressLevel));
        chapter = ProfileProgress(*profile, kProgressChapter);
        level = ProfileProgress(*profile, kProgressLevel);
    }
    levelName = FormatLevelCaption(*this, chapter, level, caption);

    bonusLevel = outcome.stats[0] != 0;
    if (bonusLevel)
        ReadBonusLevel(outcome);
    else if (profile)
        ReadNormalLevel(outcome, *profile, chapter, level);

    std::snprintf(values[kLevelScore], sizeof values[kLevelScore], "%s", FormatGrouped(outcome.stats[6]).c_str());
    // The total is formatted before the progress step, since winning the whole game resets the
    // score.
    if (profile)
        std::snprintf(values[kTotal], sizeof values[kTotal], "%s",
                      FormatGrouped(ProfileProgress(*profile, kProgressScore)).c_str());

    if (profile) {
        // ReadNormalLevel has already marked a newly won accuracy trophy in the profile, so the
        // save below includes it.
        const ProgressStep step = MoveProgressOn(*profile);
        stageComplete = step.stageComplete;
        gameComplete = step.gameComplete;
        newChapter = ProfileProgress(*profile, kProgressChapter);
        // Besides the write at exit: a crash after a won level keeps the progress.
        if (!SaveProfiles())
            DebugPrintf("results: profile.dat was not written\n");
    }
    DebugPrintf("results: chapter %d level %d won, %s%s\n", chapter + 1, level + 1,
                gameComplete    ? "game complete"
                : stageComplete ? "stage complete"
                                : "next level",
                bonusLevel ? " (bonus level)" : "");
    if (!bonusLevel)
        DebugPrintf("results: level score %d, %s\n", outcome.stats[6], newRecord ? "new record" : "record kept");

    // The first line waits a full delay too. Counted in Update calls, steps appear at 30, 60, 90
    // and so on; a normal level shows its seventh at 210 and a due trophy follows at 240.
    delay = countdown = kRevealDelay;
    revealedCount = 0;
    // The particle system is shared between screens, so particles left by the previous one are
    // dropped here and this screen's sparks in the destructor.
    if (gParticleSystem)
        gParticleSystem->Clear();
    if (GameApp* app = application; app && app->musicInterface)
        app->musicInterface->FadeSongIn(0, 0, 0.02, false);
}

CMenuNextLevel::~CMenuNextLevel()
{
    for (ButtonWidget*& button : buttons) {
        delete button;
        button = nullptr;
    }
    if (gParticleSystem)
        gParticleSystem->Clear();
}

// Fills the row from left to right with random gaps of at least 40 pixels. The limit on x tests
// the previous bird, so the last one may stand beyond 565. With the smallest gaps x would allow an
// eleventh bird, which is why the array size is tested as well.
void CMenuNextLevel::PlaceBirds()
{
    int x = 78;
    while (x <= 565 && birdCount < kMaxBirds) {
        CheeringBird& bird = birds[birdCount++];
        bird.colour = GameRandom(6);
        bird.kind = GameRandom(4);
        bird.frame = bird.kind == 0 ? GameRandom(13) : GameRandom(20);
        bird.active = true;
        x = x + 40 + GameRandom(64);
        // The middle of the picture stays free.
        if (x >= 337 && x <= 426)
            x = 427;
        bird.x = x;
    }
}

void CMenuNextLevel::TakeLabels()
{
    // kLineEntries follows the order of the Line enum; a new line has to be added at the same
    // place in both.
    for (int i = 0; i < kLines; ++i)
        labels[i].text = GetTextRect(kLineEntries[i], labels[i].rect);
    specialPrizeLabel.text = GetTextRect("special_prize", specialPrizeLabel.rect);
    GetRect(recordRect, "new_record");
    GetRect(captionRect, "stage_tit");
    GetRect(nameRect, "stage_name");
}

void CMenuNextLevel::ReadNormalLevel(const LevelOutcome& outcome, ProfileRecord& profile, int chapter, int level)
{
    // File names count from 1, so chapter 0, level 4 reads level1-5.lev.
    char path[64];
    std::snprintf(path, sizeof path, "data/levels/level%d-%d.lev", chapter + 1, level + 1);
    int previous = 0;
    // The previous score is needed only when the record stands; it is then shown beside the old
    // record's text.
    newRecord = UpdateLevelRecord(path, outcome.stats[6], previous);
    if (newRecord) {
        const char* text = GetText("new_record");
        std::snprintf(recordLine, sizeof recordLine, "%s", text ? text : "");
    } else {
        const char* text = GetText("old_record");
        std::snprintf(recordLine, sizeof recordLine, "%s %s", text ? text : "", FormatGrouped(previous).c_str());
    }
    const int shots = outcome.stats[4];
    const int accuracy = ShotAccuracy(shots, outcome.stats[3]);
    std::snprintf(values[kShots], sizeof values[kShots], "%d", shots);
    std::snprintf(values[kChain], sizeof values[kChain], "%d", outcome.stats[2]);
    std::snprintf(values[kCombo], sizeof values[kCombo], "%d", outcome.stats[1]);
    std::snprintf(values[kTreasures], sizeof values[kTreasures], "%d", outcome.stats[5]);
    std::snprintf(values[kAccuracy], sizeof values[kAccuracy], "%d", accuracy);
    // Not on the first two levels, which teach the game.
    if (accuracy == 100 && !profile.trophies[kAccuracyTrophy] && (level >= 2 || chapter >= 1)) {
        showTrophy = true;
        trophy = kAccuracyTrophy;
        profile.trophies[kAccuracyTrophy] = 1;
    }
}

// A bonus level reuses the statistics slots: slot 1 tells of the special prize and slot 3 counts
// lost elements. Its second step shows either the perfect text or the lost count, so one of the
// two labels is set to null.
void CMenuNextLevel::ReadBonusLevel(const LevelOutcome& outcome)
{
    if (outcome.bonusTrophy >= 0) {
        showTrophy = true;
        trophy = outcome.bonusTrophy;
    }
    specialPrize = outcome.stats[1] != 0;
    const int lost = outcome.stats[3];
    perfect = lost == 0;
    if (perfect) {
        labels[kAccuracy].text = nullptr;
        labels[kShots].text = GetTextRect("perfect", labels[kShots].rect);
    } else {
        labels[kShots].text = nullptr;
        labels[kAccuracy].text = GetText("lost_elem");
        GetRect(labels[kAccuracy].rect, "good");
        std::snprintf(values[kAccuracy], sizeof values[kAccuracy], "%d", lost);
    }
    // The total keeps its text but moves to another layout rectangle for the shorter bonus list.
    GetRect(labels[kTotal].rect, "lost_elem");
}

void CMenuNextLevel::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    struct Entry {
        const char* name;
        const char* text;
    };
    const Entry entries[2] = {{"ok", "continue"}, {"back", "menu"}};
    for (int i = 0; i < 2; ++i) {
        // Buttons are made once and reused if the screen is attached again; the destructor deletes
        // them.
        if (!buttons[i]) {
            auto* button = MakeMenuButton(i, entries[i].name, entries[i].text);
            buttons[i] = button;
        }
        if (manager)
            manager->AddChild(buttons[i]);
    }
    // Focus brings typed characters to this screen, so OnChar can treat Enter as the continue
    // button.
    if (manager)
        manager->GiveFocus(this);
    DebugPrintf("results: continue at %d %d size %d %d, menu at %d %d size %d %d\n", buttons[0]->x, buttons[0]->y,
                buttons[0]->width, buttons[0]->height, buttons[1]->x, buttons[1]->y, buttons[1]->width,
                buttons[1]->height);
}

void CMenuNextLevel::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    RemoveMenuButtons(manager, buttons, std::size(buttons));
}

void CMenuNextLevel::OnChar(char ch)
{
    if (ch == '\r')
        OnButtonClick(kContinue);
}

void CMenuNextLevel::OnButtonClick(int id)
{
    if (!application || (id != kContinue && id != kMenu))
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (id == kContinue) {
        Continue();
        return;
    }
    // Leaving for the menu ends a timed game, so its score is reported here. In the adventure the
    // position was already saved by the constructor.
    if (gGameMode == 0)
        ReportGameEnd();
    application->FadeToScreen(kScreenMainMenu, kScreenResults, 0);
}

void CMenuNextLevel::Continue()
{
    if (gGameMode == 0) {
        // The timed mode plays on without the map's choice.
        application->FadeToScreen(kScreenMap, kScreenResults, 1);
        return;
    }
    // Within a stage the map comes next. After a stage a comic is shown first, and
    // gComicNextScreen tells it where to lead afterwards.
    if (!stageComplete) {
        application->FadeToScreen(kScreenMap, kScreenResults, 0);
        return;
    }
    std::memset(gComicName, 0, sizeof gComicName);
    if (gameComplete) {
        std::snprintf(gComicName, sizeof gComicName, "%s", "1complete");
        gComicNextScreen = kScreenTrophies;
    } else {
        // newChapter is the chapter moved to, counted from 0, so finishing chapter 0 gives
        // 1stage1.
        std::snprintf(gComicName, sizeof gComicName, "1stage%d", newChapter);
        gComicNextScreen = kScreenMap;
    }
    application->FadeToScreen(kScreenComics, kScreenResults, 0);
}

void CMenuNextLevel::Spark(const Rect& rect, int down, float speed)
{
    // Sparks are decoration: without a particle system or a free emitter the line is still
    // revealed, just without a burst.
    cEmitter* spark = gParticleSystem ? gParticleSystem->FindFreeEmitter() : nullptr;
    if (!spark)
        return;
    const float x = static_cast<float>(rect.x + rect.width / 2);
    const float y = static_cast<float>(rect.y + rect.height / 2 + down);
    cEmitterShape fan;
    fan.InitFan(x, y, 8, 8, speed, speed, 0, 6.28f);
    const cEmitterShape still;
    spark->Start(0, 20, gParticleTypes[kSparkTemplate], fan, still, 500, 100, 0);
}

void CMenuNextLevel::RevealNext()
{
    if (revealedCount >= StepCount())
        return;
    // The count is raised first, so step is the index from 0 and revealedCount the number shown so
    // far. On a normal level step is also the Line value.
    const int step = revealedCount++;
    if (!bonusLevel) {
        revealed[step] = true;
        Spark(labels[step].rect, step == kLevelScore ? 20 : 15, 1.5f);
    } else if (step == 0) {
        revealed[kLevelScore] = true;
        Spark(labels[kLevelScore].rect, 20, 1);
    } else if (step == 1) {
        // Both flags are set because either label may carry the result; the one with null text
        // draws nothing.
        revealed[kShots] = revealed[kAccuracy] = true;
        Spark(labels[kShots].rect, 20, 1);
    } else {
        revealed[kTotal] = true;
        Spark(labels[kTotal].rect, 20, 1);
    }
    if (application)
        application->PlaySoundById(SOUND_BRULIK_2);
    DebugPrintf("results: step %d of %d shown\n", revealedCount, StepCount());
}

void CMenuNextLevel::OpenTrophy(int number)
{
    if (number < 0 || number >= kTrophyCount) {
        DebugPrintf("results: no trophy %d to show\n", number);
        return;
    }
    // No play to hold here: the dialog closes over the results.
    if (OpenTrophyDialog(application, number, nullptr))
        trophyOpened = number;
}

void CMenuNextLevel::DanceBirds()
{
    // Strip lengths are taken from colour 0 and used for all colours; jumping birds share the
    // cheering length.
    const int rollRows = RowsOf(gStageImageRefs.birdHappM[0]);
    const int cheerRows = RowsOf(gStageImageRefs.birdJoy[0]);
    for (int i = 0; i < birdCount; ++i) {
        CheeringBird& bird = birds[i];
        if (!bird.active)
            continue;
        if (bird.kind == 0 && ++bird.frame >= rollRows) {
            // At the end of its strip a bird draws a new random kind, so the row does not keep
            // repeating one dance.
            bird.frame = 0;
            bird.kind = GameRandom(4);
            continue;
        }
        if (++bird.frame >= cheerRows) {
            bird.frame = 0;
            bird.kind = GameRandom(4);
        }
    }
}

void CMenuNextLevel::Update()
{
    if (updateCount % 5 == 0) {
        if (gMenuClouds)
            gMenuClouds->Update();
        Invalidate();
        if (gMenuPalm)
            gMenuPalm->Update();
    }
    if (gParticleSystem)
        gParticleSystem->Update();
    if (updateCount % 7 == 0)
        DanceBirds();
    // The countdown stops at 0 and is refilled after each step, so the trophy also waits a full
    // delay after the last line.
    if (countdown > 0)
        --countdown;
    if (revealedCount < StepCount() && countdown == 0) {
        RevealNext();
        countdown = delay;
    }
    if (revealedCount >= StepCount() && showTrophy && countdown == 0) {
        // Cleared before the call, so a trophy that cannot be opened is not tried again on every
        // update.
        showTrophy = false;
        OpenTrophy(trophy);
    }
    CBaseMenu::Update();
}

void CMenuNextLevel::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (gMenuClouds)
        gMenuClouds->Draw(g);
    if (gMenuPalm)
        gMenuPalm->Draw(g);
    if (backMenu)
        g->DrawImage(backMenu, backMenuX, backMenuY);
    for (int i = 0; i < birdCount; ++i) {
        const CheeringBird& bird = birds[i];
        MemoryImage* image = DancerImage(bird.kind, bird.colour);
        // The frame is checked against the bird's own image, since DanceBirds takes its limits
        // from other strips that may have more rows.
        if (bird.active && image && bird.frame >= 0 && bird.frame < image->rows)
            g->DrawCel(image, bird.x, bird.y, 0, bird.frame);
    }
    const Color white(255, 255, 255);
    auto text = [&](Font* font, const Color& colour, const Rect& rect, const char* line) {
        // Null and empty lines are skipped, so values that were never filled in need no test at
        // the calls.
        if (!font || !line || !line[0])
            return;
        g->SetFont(font);
        g->SetColor(colour);
        DrawWrappedText(g, rect, line, 0, 0);
    };
    // A label in black with its value under it once revealed.
    auto line = [&](int i) {
        text(FONT_STAT_TEXT, Color(0, 0, 0), labels[i].rect, labels[i].text);
        if (!revealed[i] || !FONT_STAT_YELOW)
            return;
        Rect under = labels[i].rect;
        under.y += FONT_STAT_YELOW->Height() + 3;
        text(FONT_STAT_YELOW, white, under, values[i]);
    };

    text(FONT_STAT_WHITE, white, labels[kLevelScore].rect, labels[kLevelScore].text);
    if (revealed[kLevelScore] && FONT_STAT_SCORES_BIG) {
        Rect score = labels[kLevelScore].rect;
        // A quarter of the big font down, and clear of the label's own line.
        const int labelHeight = FONT_STAT_WHITE ? FONT_STAT_WHITE->Height() : 0;
        // With a big font 60 high and a label 18 high the offset is max(15, 18) = 18.
        score.y += std::max(FONT_STAT_SCORES_BIG->Height() / 4, labelHeight);
        score.height = FONT_STAT_SCORES_BIG->Height();
        text(FONT_STAT_SCORES_BIG, white, score, values[kLevelScore]);
    }
    if (!bonusLevel) {
        for (int i : {kShots, kTreasures, kCombo, kChain})
            line(i);
        text(FONT_STAT_YELOW, white, recordRect, recordLine);
    } else if (perfect && revealed[kShots]) {
        text(FONT_STAGE, white, labels[kShots].rect, labels[kShots].text);
    }
    // After a perfect bonus level this label is null and the line is left out; otherwise it shows
    // the accuracy or the lost elements.
    if (labels[kAccuracy].text)
        line(kAccuracy);
    line(kTotal);
    text(FONT_STAT_WHITE, white, captionRect, caption);
    text(FONT_STAT_YELOW, white, nameRect, levelName);
    if (specialPrize)
        text(FONT_STAT_WHITE, white, specialPrizeLabel.rect, specialPrizeLabel.text);
    // Drawn last, so the sparks lie over the text they announce.
    if (gParticleSystem)
        gParticleSystem->Draw(*g);
}

}  // namespace Lumo
