/*
 * Copies the score library's rows for the current game mode into fixed text buffers once, at
 * construction, and draws from those buffers afterwards, so a score added later does not show on
 * an open screen. The constructor loads the screen's own bank before it asks for rectangles and
 * texts. The ok button is made at the first attach and kept across detaches; its click starts the
 * fade to the main menu. Clouds and palm are shared globals that this screen updates and draws but
 * never deletes.
 */
#include "game/menus/HighScoreScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Debug.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/MenuScenery.h"
#include "game/app/Screens.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "ranklet/Exports.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {
// Rows follow one another without a gap: with y 100 and height 20, row 3 starts at 160.
Rect RowOf(const Rect& first, int row)
{
    return Rect(first.x, first.y + row * first.height, first.width, first.height);
}
}  // namespace

// The player parameter is stored as -1, which Highlighted() reads as a match by name; other values
// are kept as a row index from 0.
CMenuScore::CMenuScore(const char* section, int param) : highlight(param == kHighlightPlayer ? -1 : param)
{
    LoadOwnBank(section);
    backMenu = GetCommonImage("back_menu");
    GetCommonRect(backMenuRect, "back_menu");
    GetRect(rankRect, "numb");
    GetRect(scoreRect, "scores");
    GetRect(nameRect, "names");
    GetRect(titleRect, "mode_tit");
    FillTable();
}

CMenuScore::~CMenuScore() { delete button; }

void CMenuScore::FillTable()
{
    title = GetText(gGameMode == 1 ? "adventure" : "timed_mode");
    const unsigned table = static_cast<unsigned>(gGameMode);
    // Rows past the count keep their zeroed buffers and draw as empty text. The limit also keeps
    // the loop inside the arrays.
    const int count = std::min(RZHScoreHScoreNumbGet(), kPlaces);
    for (int i = 0; i < count; ++i) {
        const std::string score = FormatGrouped(RZHScoreValGet(static_cast<unsigned>(i), table));
        std::snprintf(scores[i], kFieldSize, "%s", score.c_str());
        const char* name = RZHScoreNameGet(static_cast<unsigned>(i), table);
        std::snprintf(names[i], kFieldSize, "%s", name ? name : "");
    }
}

// A fixed row wins first. In name mode several rows can match, since one player may hold several
// places.
bool CMenuScore::Highlighted(int row) const
{
    if (highlight == row)
        return true;
    // Exact, letter case included.
    return highlight == -1 && gProfiles.current && std::strcmp(names[row], gProfiles.current->name) == 0;
}

void CMenuScore::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    if (!button) {
        button = MakeMenuButton(0, "ok", "ok");
    }
    if (manager)
        manager->AddChild(button);
    for (int r = 0; r < kDrawnRows; ++r)
        DebugPrintf("scores: row %d score %s highlighted %d name %s\n", r + 1, scores[r], Highlighted(r) ? 1 : 0,
                    names[r]);
    DebugPrintf("scores: ok at %d %d size %d %d\n", button->x, button->y, button->width, button->height);
}

void CMenuScore::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    // The button is only taken out of the manager here; the destructor deletes it, so the screen
    // can be attached again.
    if (manager && button)
        manager->RemoveChild(button);
}

void CMenuScore::OnButtonClick(int id)
{
    if (!application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (id == 0)
        application->FadeToScreen(kScreenMainMenu, kScreenScores, 0);
}

void CMenuScore::Update()
{
    if (updateCount % 5 == 0) {
        if (gMenuClouds)
            gMenuClouds->Update();
        Invalidate();
        if (gMenuPalm)
            gMenuPalm->Update();
    }
    CBaseMenu::Update();
}

void CMenuScore::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (gMenuClouds)
        gMenuClouds->Draw(g);
    if (gMenuPalm)
        gMenuPalm->Draw(g);
    if (backMenu)
        g->DrawImage(backMenu, backMenuRect.x, backMenuRect.y);
    // One white serves all the rows; the title sets its own black afterwards.
    g->SetColor(Color(255, 255, 255));
    for (int r = 0; r < kDrawnRows; ++r) {
        if (FONT_STAT_YELOW) {
            g->SetFont(FONT_STAT_YELOW);
            char rank[16];
            std::snprintf(rank, sizeof rank, "%d.", r + 1);
            DrawWrappedText(g, RowOf(rankRect, r), rank, 0, 1);
            DrawWrappedText(g, RowOf(scoreRect, r), scores[r], 0, 1);
        }
        if (Font* font = Highlighted(r) ? FONT_STAT_YELOW : FONT_STAT_WHITE) {
            g->SetFont(font);
            DrawWrappedText(g, RowOf(nameRect, r), names[r], 0, -1);
        }
    }
    if (title && FONT_GENERAL_BLACK) {
        g->SetFont(FONT_GENERAL_BLACK);
        g->SetColor(Color(0, 0, 0));
        DrawWrappedText(g, titleRect, title, 0, 0);
    }
}

}  // namespace Lumo
