// The stage's heads-up display and the texts drawn over the board: the score,
// lives and level labels, the progress and bonus bars, the floating score texts, the
// notice, the captions and the level-start emblem.
#include "game/stage/Hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fonts/ImageFont.h"
#include "game/app/BaseMenu.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/effects/Effect.h"
#include "game/stage/Game.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

// Display state is set up first and drawn later. A notice counts down in ticks, the emblem runs on
// millisecond clocks, and captions are handed to animated text objects with their place, hold
// time, and appear and vanish phases. The HUD drawing looks its rectangles and images up on its
// first pass and reuses them, laying labels, progress bar and bonus bar over the panel in that
// order. Chapter and level come from the current profile and count from zero, so texts shown to
// the player add one.
constexpr float kTwoPi = 6.2831853f;

// Callers vary flags, timing, slide and sound. The overshoot, zoom and spin numbers are the same
// for every caption, so changing one here changes how all of them move.
AnimPhaseParams Phase(uint8_t flags, int letterDelay, int duration, float slideX, float slideY, int startDelay,
                      int sound, int soundEvery)
{
    AnimPhaseParams p;
    p.flags = flags;
    p.letterDelay = letterDelay;
    p.duration = duration;
    p.slideX = slideX;
    p.slideY = slideY;
    p.startDelay = startDelay;
    p.overshootAmplitude = 0.25f;
    p.overshootTime = 150;
    p.zoomAmplitude = 15.0f;
    p.spin = kTwoPi;
    p.sound = sound;
    p.soundEvery = soundEvery;
    return p;
}

// Gives null both for a null font and for a font of another class, so SetText can be handed a null
// font.
ImageFont* AsImageFont(Font* font) { return dynamic_cast<ImageFont*>(font); }

// Without a current profile the answer is 0, which reads as the first chapter or the first level.
int ProfileValue(ProgressKind kind) { return gProfiles.current ? ProfileProgress(*gProfiles.current, kind) : 0; }

}  // namespace

// Notice.

void Notice::Set(const Rect* rectangle, const std::string& first, const std::string& second, bool fading, int duration_)
{
    // The rectangle is kept by pointer, so it must outlive the notice. The two texts are copied.
    rect = rectangle;
    firstLine = first;
    secondLine = second;
    duration = remaining = duration_;
    // Half the duration fades in and half fades out. Zero here means that Update leaves alpha
    // alone.
    fadeTime = fading ? duration_ / 2 : 0;
    alpha = 0;
}

void Notice::Update()
{
    if (duration == 0 || remaining == 0)
        return;
    --remaining;
    if (fadeTime == 0)
        return;
    // The elapsed ticks choose the direction, at 2 alpha steps a tick. A duration of 300 gives a
    // fade time of 150: alpha reaches 255 at tick 128, holds to tick 149, then falls to 0 at tick
    // 277. A duration of 100 peaks at 98 and never becomes opaque.
    if (duration - remaining < fadeTime)
        alpha = std::min(alpha + 2, 255);
    else
        alpha = std::max(alpha - 2, 0);
}

void Notice::Draw(Graphics* g, CBaseMenu* screen)
{
    if (duration == 0 || remaining == 0 || firstLine.empty() || !rect || !screen)
        return;
    g->SetColor(Color(255, 255, 255, alpha));
    if (Font* font = FONT_STAGE) {
        g->SetFont(font);
        // The first line starts one font height above half the rectangle's height and the second
        // starts at that half, so a first text of one line ends where the second begins.
        screen->DrawWrappedText(g, Rect(rect->x, rect->height / 2 - font->Height(), rect->width, rect->height),
                                firstLine, -1, 0);
    }
    if (Font* font = FONT_STAGE_NAME) {
        g->SetFont(font);
        screen->DrawWrappedText(g, Rect(rect->x, rect->height / 2, rect->width, rect->height), secondLine, -1, 0);
    }
}

// Start emblem.

void StartEmblem::Setup(CBaseMenu& screen)
{
    struct Layout {
        const char* image;
        float fromX, fromY, toX, toY, scale;
        int delay, hold;
    };
    // The rows must stay in the order of kSkull, kSword1 and kSword2, because Update picks the
    // sword sounds by index. Delay, 200 move, hold and 400 fade add up to 3400 ms in each row, so
    // the three parts vanish together. Delays must be multiples of 10, since the sound plays when
    // the clock, moving in tens, equals the delay.
    static constexpr Layout kLayout[3] = {
        {"start_skull", 395, 170, 395, 170, 7, 500, 2300},
        {"start_sword1", -20, 500, 395, 170, 0, 700, 2100},
        {"start_sword2", 820, 500, 405, 170, 0, 900, 1900},
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        const Layout& l = kLayout[i];
        Part& p = parts[i];
        // A fresh part puts the clock and alpha back to 0, so the emblem can be set up again and
        // stays invisible until each delay has passed.
        p = Part{};
        p.image = screen.GetCommonImage(l.image);
        p.startX = p.x = l.fromX;
        p.startY = p.y = l.fromY;
        p.targetX = l.toX;
        p.targetY = l.toY;
        p.startScale = l.scale;
        // Matches what Step computes at the start of the move: the skull begins at 8 times its
        // size and shrinks to 1, while the swords stay at 1.
        p.scale = l.scale + 1.0f;
        p.delay = l.delay;
        p.moveTime = 200;
        p.holdTime = l.hold;
        p.fadeTime = 400;
    }
}

bool StartEmblem::Running() const
{
    // The end itself still counts as running, so the step that brings alpha to 0 is made before
    // the emblem stops. One unfinished part keeps all three going.
    return std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.clock <= p.End(); });
}

void StartEmblem::Step(Part& p)
{
    const int t = p.clock - p.delay;
    if (t < 0)
        return;
    if (t <= p.moveTime) {
        // The skull at clock 600 has t = 100 and e = 0.5, which gives alpha 127 and scale 0.5 * 7
        // + 1 = 4.5. The test on moveTime avoids a division by zero.
        const float e = p.moveTime > 0 ? static_cast<float>(t) / static_cast<float>(p.moveTime) : 1.0f;
        p.x = p.startX + (p.targetX - p.startX) * e;
        p.y = p.startY + (p.targetY - p.startY) * e;
        p.colour.alpha = p.moveTime > 0 ? t * 255 / p.moveTime : 255;
        p.scale = (1.0f - e) * p.startScale + 1.0f;
        return;
    }
    p.x = p.targetX;
    p.y = p.targetY;
    p.scale = 1.0f;
    // Time since the hold ended; zero or less means the part is still held at full alpha. With a
    // fade time of 400, 100 ms into the fade gives 300 * 255 / 400 = 191.
    const int faded = t - p.moveTime - p.holdTime;
    if (faded <= 0)
        p.colour.alpha = 255;
    else if (faded <= p.fadeTime)
        p.colour.alpha = (p.fadeTime - faded) * 255 / p.fadeTime;
    else
        p.colour.alpha = 0;
}

void StartEmblem::Draw(Graphics* g)
{
    if (!Running())
        return;
    g->SaveState();
    g->SetTintImages(true);
    // The swords are drawn first so that the skull lies over their crossing.
    for (const int i : {kSword1, kSword2, kSkull}) {
        Part& p = parts[static_cast<size_t>(i)];
        if (!p.image || p.colour.alpha <= 0)
            continue;
        g->SetColor(p.colour);
        LazyTransform t;
        if (p.scale != 1.0f)
            t.Scale(p.scale, p.scale);
        g->DrawImageWithTransform(p.image, t, p.x, p.y, true);
    }
    g->RestoreState();
}

void CGame::StepStartEmblem()
{
    startEmblem.Update([this](int sword) { PlaySound(sword == 1 ? SOUND_SABRE_1 : SOUND_SABRE_2); });
}

// Captions.

void ShowLevelWonCaptions(CAnimText& first, CAnimText& second, const std::string& firstText,
                          const std::string& secondText)
{
    const AnimPhaseParams vanish = Phase(8, 0, 500, 0, 0, 0, 0, 1);
    // Both lines appear at the same pace, and the letter sound is given to the first one alone so
    // that it is not doubled.
    first.SetText(firstText, AsImageFont(FONT_STAGE), 400, 280, 5000, Phase(14, 40, 400, 0, 0, 0, SOUND_LETTERHIT, 2),
                  vanish);
    second.SetText(secondText, AsImageFont(FONT_STAGE_NAME), 400, 320, 5000, Phase(14, 40, 400, 0, 0, 0, 0, 1), vanish);
    first.StartAppear();
    second.StartAppear();
}

void CGame::ShowLevelUpCaption()
{
    ShowLevelWonCaptions(captions[0], captions[1], GetTextOr("level_up"), GetTextOr("congra"));
    // Level start fills three captions and this pair fills two, so the third is reset to keep an
    // old stage name from staying up.
    captions[2].Reset();
}

void CGame::ShowGameOverCaption()
{
    const AnimPhaseParams phase = Phase(8, 20, 500, 0, 0, 0, 0, 1);
    captions[0].SetText(GetTextOr("game_over"), AsImageFont(FONT_STAGE), 400, 300, 1500, phase, phase);
    captions[0].StartAppear();
    captions[1].Reset();
    captions[2].Reset();
}

void CGame::ShowLostLifeCaption() { ShowTryAgainCaption("lost_live"); }

void CGame::ShowLastLifeCaption() { ShowTryAgainCaption("last_life"); }

void CGame::ShowTryAgainCaption(const char* secondId)
{
    // One phase serves for appearing and vanishing. The lost-life and last-life captions differ in
    // the second line alone.
    const AnimPhaseParams phase = Phase(8, 50, 500, 0, 0, 0, 0, 1);
    captions[0].SetText(GetTextOr("try_again"), AsImageFont(FONT_STAGE), 400, 280, 1500, phase, phase);
    captions[1].SetText(GetTextOr(secondId), AsImageFont(FONT_STAGE_NAME), 400, 320, 1500, phase, phase);
    captions[0].StartAppear();
    captions[1].StartAppear();
    captions[2].Reset();
}

void CGame::ShowLevelStartCaptions()
{
    const int chapter = ProfileValue(kProgressChapter);
    const int levelNo = ProfileValue(kProgressLevel);
    char id[64];
    // The ids count from one: chapter 0 and level 0 of the profile look up "name_stage_1_1". A
    // stage without such a text returns before any caption is touched.
    std::snprintf(id, sizeof id, "%s%d_%d", "name_stage_", chapter + 1, levelNo + 1);
    const char* name = GetText(id);
    if (!name)
        return;
    char line[160];
    const AnimPhaseParams vanish = Phase(8, 0, 500, 0, 0, 0, 0, 1);
    std::snprintf(line, sizeof line, "%s %d", GetTextOr("chapter").c_str(), chapter + 1);
    // The chapter and level lines get opposite vertical slides of 300, while the stage name gets
    // no slide and a start delay of 200, so it comes in after them has begun.
    captions[0].SetText(line, AsImageFont(FONT_STAGE), 400, 240, 3000, Phase(24, 0, 300, 0, -300.0f, 0, 0, 1), vanish);
    std::snprintf(line, sizeof line, "%s %d", GetTextOr("level").c_str(), levelNo + 1);
    captions[1].SetText(line, AsImageFont(FONT_STAGE), 400, 310, 3000, Phase(24, 0, 300, 0, 300.0f, 0, 0, 1), vanish);
    captions[2].SetText(name, AsImageFont(FONT_STAGE_NAME), 400, 360, 3000, Phase(24, 0, 300, 0, 0, 200, 0, 1), vanish);
    for (CAnimText& caption : captions)
        caption.StartAppear();
}

std::string CGame::GetTextOr(const char* id)
{
    // Building a std::string from a null pointer is undefined, so an unknown id becomes an empty
    // text here.
    const char* text = GetText(id);
    return text ? text : "";
}

// Helpers introduced by this level.

bool CGame::IsBaboonNew() const { return ProfileValue(kProgressChapter) == 1 && ProfileValue(kProgressLevel) == 0; }

// Both values count from zero, so this is the first level of the sixth chapter. Without a profile
// both are 0 and none of these three tests holds.
bool CGame::IsBrothersNew() const { return ProfileValue(kProgressChapter) == 5 && ProfileValue(kProgressLevel) == 0; }

bool CGame::IsIndianNew() const { return ProfileValue(kProgressChapter) == 6 && ProfileValue(kProgressLevel) == 0; }

// The HUD.

void CGame::LoadHudLayout()
{
    if (hud.loaded)
        return;
    // Raised before the lookups, so they run once even when one of them finds nothing.
    hud.loaded = true;
    GetCommonRect(hud.plashka, "game_plashka");
    hud.plashkaImage = GetCommonImage("game_plashka");
    GetRect(hud.skullLive, "scull_live");
    GetRect(hud.scores, "scores");
    GetRect(hud.lives, "lives");
    GetRect(hud.livesTime, "lives_time");
    GetRect(hud.stage, "stage");
    GetCommonRect(hud.progress, "progr_game");
    hud.progressImage = GetCommonImage("progr_game");
    GetCommonRect(hud.progressFinal, "progr_final");
    hud.progressFinalImage = GetCommonImage("progr_final");
    GetCommonRect(hud.bonusBar, "bonus_gr");
}

void CGame::DrawHud(Graphics* g)
{
    LoadHudLayout();
    const StageImages& im = gStageImageRefs;
    g->DrawImage(hud.plashkaImage, hud.plashka.x, hud.plashka.y);
    if (gGameMode != 0)
        g->DrawImage(im.bonusGrFull, hud.skullLive.x, hud.skullLive.y);
    if (Font* font = FONT_GENERAL) {
        g->SetFont(font);
        g->SetColor(Color(255, 255, 255));
        // The score is one line: a box too narrow for it widens about its centre, so
        // the group separators never break it.
        Rect scores = hud.scores;
        const int scoreWidth = font->StringWidth(scoreText);
        if (scoreWidth > scores.width) {
            // A box at x 50 of width 100 with a text 140 wide moves to x 30 and width 140; its
            // centre stays at 100.
            scores.x -= (scoreWidth - scores.width) / 2;
            scores.width = scoreWidth;
        }
        DrawWrappedText(g, scores, scoreText, -1, 0);
        DrawWrappedText(g, gGameMode != 0 ? hud.lives : hud.livesTime, livesLabel, -1, 0);
        DrawWrappedText(g, hud.stage, levelLabel, -1, 0);
    }
    // The progress bar.
    if (!progressFull) {
        // Clamping keeps the source rectangle inside the image whatever the width holds, and a
        // null image gives 0, which skips the draw.
        const int width = std::clamp(progressWidth, 0, hud.progressImage ? hud.progressImage->GetWidth() : 0);
        const int height = hud.progressImage ? std::min(hud.progress.height, hud.progressImage->GetHeight()) : 0;
        if (width > 0 && height > 0)
            g->DrawImage(hud.progressImage, hud.progress.x, hud.progress.y, Rect(0, 0, width, height));
    } else {
        g->DrawImage(hud.progressFinalImage, hud.progressFinal.x, hud.progressFinal.y);
    }
    // The bonus bar.
    if (!offeredKinds.empty()) {
        // The shake offset goes into the base point, so the bar, flag, full mark and eye move as
        // one.
        const int bx = hud.bonusBar.x + shakeX;
        const int by = hud.bonusBar.y + shakeY;
        g->DrawImage(im.bonusGr, bx, by);
        // The flag rises as the bar fills: at 0 it lies 100 below the bar's top, at 70 it lies 30
        // below.
        g->DrawImage(im.bonusGrFlag, bx + 26, by + 100 - static_cast<int>(barShown));
        if (barShown >= 70.0f && skullCountdown.second == 0)
            g->DrawImage(im.bonusGrFull, bx - 4, by - 7);
        if (secondBarCountdown.first != 0 && secondBarCountdown.second != 0) {
            // Half a sine wave over the countdown: alpha is near 0 at both ends and 255 halfway.
            // With first = 100 and second = 25 it is 255 * sin(pi / 4), rounded to 180. The test
            // above also keeps first = 0 from dividing.
            const float phase = 3.14159265f * static_cast<float>(secondBarCountdown.second) /
                                static_cast<float>(secondBarCountdown.first);
            g->SaveState();
            g->SetTintImages(true);
            g->SetDrawMode(kDrawModeAdditive);
            g->SetColor(Color(255, 255, 255, static_cast<int>(std::lround(255.0f * std::sin(phase)))));
            g->DrawImage(im.bonusGrEye, bx - 1, by + 7);
            g->RestoreState();
        }
        ::gSkullEffect.Draw(*g);
    }
}

void CGame::DrawScoreTexts(Graphics* g) { DrawScoreTextSlots(g, *this, scoreTexts); }

void DrawScoreTextSlots(Graphics* g, CBaseMenu& screen, const ScoreTextSlots& slots)
{
    Font* font = FONT_MINI_SCORE;
    if (font)
        g->SetFont(font);
    g->SaveState();
    for (const ScoreTextSlot& slot : slots) {
        if (!slot.active)
            continue;
        // An image slot is centred on its point and needs no font, while a text slot takes the
        // point as the top left of its box.
        if (slot.image) {
            g->SetTintImages(true);
            g->SetColor(Color(255, 255, 255, slot.alpha));
            g->DrawImage(slot.image, slot.x - slot.image->GetWidth() / 2, slot.y - slot.image->GetHeight() / 2);
            // Tinting is switched off again so that it does not carry over to the slots that
            // follow.
            g->SetTintImages(false);
            continue;
        }
        if (!font)
            continue;
        // The clamp keeps a colour outside the table from indexing past it.
        const Color& c = gBirdColors[std::clamp(slot.colour, 0, kBirdColorCount - 1)];
        g->SetColor(Color(c.red, c.green, c.blue, slot.alpha));
        screen.DrawWrappedText(g, Rect(slot.x, slot.y, 140, 100), slot.firstLine, -1, 0);
        screen.DrawWrappedText(g, Rect(slot.x, slot.y + 20, 140, 100), slot.secondLine, -1, 0);
    }
    g->RestoreState();
}

}  // namespace Lumo
