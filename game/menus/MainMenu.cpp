/*
 * Builds the main menu scene from common images, keeps it moving, and turns button clicks into
 * fades to other screens or into dialogs. The constructor resolves pictures, rectangles and texts
 * and fills the birds; OnAttach then creates the buttons on first use and hands them to the widget
 * manager, while OnDetach takes them back without deleting them. Update advances the angles, the
 * scenery, the logo's swing and the birds, and Draw paints the result back to front. A drag over
 * the logo arms the swing through static limits, which SwingLogo then shrinks until the logo
 * rests.
 */
#include "game/menus/MainMenu.h"

#include <cstdio>
#include <utility>

#include "core/Debug.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/StageImages.h"
#include "game/core/ImageBank.h"
#include "game/core/Profiles.h"
#include "game/menus/ComicTarget.h"
#include "game/menus/Confirmations.h"
#include "game/menus/OptionsDialogs.h"
#include "game/menus/ProfileDialogs.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

Rect CMainMenu::logoGrabArea;
float CMainMenu::swingLimitPositive = 0.05f;
float CMainMenu::swingLimitNegative = -0.05f;
// Zero stands for no start recorded; OnMouseDrag stores the first x inside the grab area here and
// clears it again once the swing begins.
int CMainMenu::dragStartX = 0;

namespace {

constexpr float kSwingStep = 0.001f;
constexpr float kSwingLimit = 0.05f;
constexpr float kSwingShrink = 0.01f;

// The buttons with an own-bank entry, a label of the same id and a common image.
struct MenuButton {
    int id;
    const char* name;
    const char* image;
};
// Each id doubles as the index into buttons, so it must stay below the array's nine slots. kPlayer
// is absent because OnAttach cuts its picture into states by hand.
constexpr MenuButton kMenuButtons[] = {
    {CMainMenu::kTrophies, "trofi", "btn_arrow_l"},  {CMainMenu::kScores, "highscore", "btn_arrow_r"},
    {CMainMenu::kOptions, "options", "btn_arrow_l"}, {CMainMenu::kHelp, "help", "btn_arrow_r"},
    {CMainMenu::kExit, "exit", "btn_arrow_l"},       {CMainMenu::kStart, "start", "btn_start1"},
};

void StyleButton(ButtonWidget* button)
{
    if (FONT_GENERAL)
        button->SetFont(FONT_GENERAL);
    button->SetColor(0, Color(255, 255, 255, 235));
    button->SetColor(1, Color(255, 255, 255));
    button->SetColor(2, Color(245, 245, 245));
    button->frameless = true;
}

}  // namespace

CMainMenu::CMainMenu(const char* section)
{
    LoadOwnBank(section);
    {
        Rect place;
        GetCommonRect(place, "water_menu");
        water.Set(GetCommonImage("water_menu"), GetCommonImage("menu_mask"), gStageImageRefs.waterTex, place.x, place.y,
                  1.7f, 1.7f, 6000, -0.7853982f, Color(255, 255, 255, 58), false);
    }
    // The clouds and the palm start once and keep running across screens; the birds in
    // the sky are placed anew.
    if (gMenuClouds)
        gMenuClouds->Start();
    if (gMenuPalm)
        gMenuPalm->Start();
    if (gMenuFlyers)
        gMenuFlyers->Start();
    struct SceneImage {
        MemoryImage** image;
        Rect* rect;
        const char* name;
    };
    const SceneImage scene[] = {
        {&ship, &shipRect, "main_menu_ship"},
        {&stolb, &stolbRect, "stolb"},
        {&logo, &logoRect, "menu_logo"},
        {&palmShadow, &palmShadowRect, "palm_shadow"},
        {&trap, &trapRect, "trap"},
        {&anchor, &anchorRect, "anchor"},
        {&glow1, &glow1Rect, "main_glow1"},
        {&glow2, &glow2Rect, "main_glow2"},
        {&copyright, &copyrightRect, "copyright"},
    };
    for (const SceneImage& item : scene) {
        *item.image = GetCommonImage(item.name);
        GetCommonRect(*item.rect, item.name);
    }
    arrowLeft = GetCommonImage("btn_arrow_l");
    arrowRight = GetCommonImage("btn_arrow_r");
    startImage = GetCommonImage("btn_start1");
    welcomeText = GetText("welcome");
    GetRect(welcomeRect, "welcome");
    GetRect(notYouRect, "is_not_you");
    RefreshWelcome();

    // An empty profile list marks a first start; the first Update then opens the name dialog.
    firstPlayer = gProfiles.records.empty();
    // The logo can be grabbed only in a 172 by 100 box that begins 150 below its top edge. A logo
    // at 300, 0 gives x from 300 to 472 and y from 150 to 250, both ends included by the test in
    // OnMouseDrag.
    logoGrabArea = Rect(logoRect.x, logoRect.y + 150, 172, 100);

    bird0.Fill(*this);
    bird1.Fill(*this);
    bird2.Fill(*this);
}

CMainMenu::~CMainMenu()
{
    // The menu owns its buttons: OnDetach merely removes them from the manager, so they outlive a
    // detach, are reused by the next OnAttach and are freed here.
    for (ButtonWidget*& button : buttons) {
        delete button;
        button = nullptr;
    }
}

void CMainMenu::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    for (const MenuButton& entry : kMenuButtons) {
        ButtonWidget*& button = buttons[entry.id];
        if (!button) {
            button = new ButtonWidget(entry.id, this);
            StyleButton(button);
            button->buttonImage = GetCommonImage(entry.image);
            Rect rect;
            SetupButton(button, rect, entry.name, FONT_GENERAL, entry.name);
        }
    }
    ButtonWidget*& player = buttons[kPlayer];
    if (!player) {
        player = new ButtonWidget(kPlayer, this);
        StyleButton(player);
        MemoryImage* image = GetImage("is_not_you");
        player->buttonImage = image;
        // The picture is a strip of three equal states side by side: normal, over and down. At a
        // width of 90 each state is 30 wide and they start at 0, 30 and 60. Without a picture the
        // sizes are zero, leaving the button no width.
        const int w = image ? image->width / 3 : 0;
        const int h = image ? image->height : 0;
        player->normalRect = Rect(0, 0, w, h);
        player->overRect = Rect(w, 0, w, h);
        player->downRect = Rect(2 * w, 0, w, h);
        player->Resize(notYouRect.x, notYouRect.y, w, notYouRect.height);
    }
    // Ids 5 and 7 do not exist, so their slots stay null and have to be skipped.
    if (manager)
        for (ButtonWidget* button : buttons)
            if (button)
                manager->AddChild(button);
    const ButtonWidget* start = buttons[kStart];
    DebugPrintf("main menu: start at %d %d size %d %d, bird 0 at %d %d, logo grab area %d %d %d %d\n", start->x,
                start->y, start->width, start->height, bird0.rect.x + bird0.rect.width / 2,
                bird0.rect.y + bird0.rect.height / 2, logoGrabArea.x, logoGrabArea.y, logoGrabArea.width,
                logoGrabArea.height);
    for (auto [id, name] : {std::pair{kExit, "exit"}, std::pair{kPlayer, "player"}, std::pair{kOptions, "options"},
                            std::pair{kScores, "highscore"}, std::pair{kTrophies, "trofi"}})
        if (const ButtonWidget* button = buttons[id])
            DebugPrintf("main menu: button %s at %d %d size %d %d\n", name, button->x, button->y, button->width,
                        button->height);
}

void CMainMenu::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    if (manager)
        for (ButtonWidget* button : buttons)
            if (button)
                manager->RemoveChild(button);
}

// A null welcome text counts as empty, and the current record is not read while the list is empty.
// Text beyond 63 characters is cut by snprintf, which still terminates the line.
void CMainMenu::RefreshWelcome()
{
    const char* welcome = welcomeText ? welcomeText : "";
    if (!gProfiles.records.empty() && gProfiles.current)
        std::snprintf(welcomeLine, sizeof welcomeLine, "%s, %s", welcome, gProfiles.current->name);
    else
        std::snprintf(welcomeLine, sizeof welcomeLine, "%s", welcome);
}

void CMainMenu::OpenNameDialog()
{
    if (!application)
        return;
    auto* dialog = new CDialogName(GetText("create_pl_tit"), GetText("enter_name"), application, nullptr);
    dialog->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight);
}

void CMainMenu::OnButtonClick(int id)
{
    if (!application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    switch (id) {
    case kTrophies: application->FadeToScreen(kScreenTrophies, kScreenMainMenu, 0); break;
    case kScores: application->FadeToScreen(kScreenScores, kScreenMainMenu, 100); break;
    case kOptions: OpenOptions(application); break;
    case kHelp: application->FadeToScreen(kScreenHelp, kScreenMainMenu, 1); break;
    case kExit: (new CDialogExit(application))->ShowCentred(CGameDialog::kSmallWidth, CGameDialog::kSmallHeight); break;
    case kStart: StartAdventure(); break;
    case kPlayer:
        (new CDialogPlayer(GetText("player_sel"), "player", application))
            ->ShowCentred(CGameDialog::kBigWidth, CGameDialog::kBigHeight);
        break;
    default: break;
    }
}

void CMainMenu::StartAdventure()
{
    gGameMode = 1;
    ProfileRecord* profile = gProfiles.current;
    if (!profile || !application) {
        DebugPrintf("main menu: no player to start the adventure for\n");
        return;
    }
    // Highest chapter and level count too: a player whose current values and score are zero but
    // who has been further is not sent to the intro again.
    const bool untouched =
        ProfileProgress(*profile, kProgressChapter) == 0 && ProfileProgress(*profile, kProgressHighestChapter) == 0 &&
        ProfileProgress(*profile, kProgressLevel) == 0 && ProfileProgress(*profile, kProgressHighestLevel) == 0 &&
        ProfileProgress(*profile, kProgressScore) == 0;
    if (untouched) {
        PrepareIntroComic(profile->noHelpScreen != 0);
        application->FadeToScreen(kScreenComics, kScreenMainMenu, 0);
        return;
    }
    // A running score leads to the continue screen, otherwise the map opens. Highest level 3 with
    // score 0 goes to the map; a score of 1200 goes to the continue screen.
    const int to = ProfileProgress(*profile, kProgressScore) != 0 ? kScreenContinue : kScreenMap;
    DebugPrintf("main menu: the adventure goes on at screen %d\n", to);
    application->FadeToScreen(to, kScreenMainMenu, 0);
}

// Moves the angle toward the active limit; on arrival it snaps to the limit, pulls the opposite
// one 0.01 closer to zero and turns round. A swing that starts to the positive side peaks near
// 0.05, -0.04, 0.04, -0.03 and so on down to 0.01 and 0.
void CMainMenu::SwingLogo()
{
    float& positive = swingLimitPositive;
    float& negative = swingLimitNegative;
    if (logoTurningPositive) {
        if (logoAngle + kSwingStep < positive) {
            logoAngle += kSwingStep;
        } else {
            // The snap matters: the angle takes the limit's exact value, so a limit clamped to 0
            // makes the comparisons with 0 succeed and the swing can end.
            logoAngle = positive;
            negative += kSwingShrink;
            if (negative > 0)
                negative = 0;
            if (negative == 0 && logoAngle == 0)
                logoSwinging = false;
            logoTurningPositive = false;
        }
    }
    // This is a second if and not an else, so a turn at the positive end is followed by the first
    // step back in the same call.
    if (!logoTurningPositive) {
        if (negative < logoAngle - kSwingStep) {
            logoAngle -= kSwingStep;
        } else {
            logoAngle = negative;
            positive -= kSwingShrink;
            if (positive < 0)
                positive = 0;
            if (positive == 0 && logoAngle == 0)
                logoSwinging = false;
            logoTurningPositive = true;
        }
    }
}

void CMainMenu::OnMouseMove(int x, int y)
{
    CBaseMenu::OnMouseMove(x, y);
    if (gMenuFlyers)
        gMenuFlyers->Startle(x, y);
}

// The press, each drag step and the release are reported, so that whoever drives the
// menu from outside can wait for each step of a drag to be taken before the next.
void CMainMenu::OnMouseButtonDown(int x, int y, int button, int clickCount)
{
    DebugPrintf("main menu: press of button %d at %d %d\n", button, x, y);
}

void CMainMenu::OnMouseButtonUp(int x, int y, int button, int clickCount)
{
    DebugPrintf("main menu: release of button %d at %d %d\n", button, x, y);
}

void CMainMenu::OnMouseDrag(int x, int y)
{
    DebugPrintf("main menu: drag at %d %d\n", x, y);
    if (gMenuFlyers)
        gMenuFlyers->Startle(x, y);
    if (logoSwinging)
        return;
    const Rect& area = logoGrabArea;
    if (x < area.x || x > area.x + area.width || y < area.y || y > area.y + area.height)
        return;
    // The first drag step inside the area records x, and a later one at a different x gives the
    // direction. From 320 to 326 the difference is 6, so the logo turns positive first; moving to
    // 315 turns it negative first.
    if (dragStartX == 0) {
        dragStartX = x;
        DebugPrintf("main menu: the logo is held at %d %d\n", x, y);
        return;
    }
    if (x == dragStartX)
        return;
    logoTurningPositive = x - dragStartX > 0;
    // A finished swing leaves both limits at 0, so they are restored to full width for the new
    // one.
    swingLimitNegative = -kSwingLimit;
    swingLimitPositive = kSwingLimit;
    dragStartX = 0;
    logoSwinging = true;
    DebugPrintf("main menu: the logo swings\n");
}

void CMainMenu::Update()
{
    // The scenery moves on every fifth update. The two glows turn opposite ways by 0.005 radians
    // each time, which makes a full turn in about 1257 steps.
    if (updateCount % 5 == 0) {
        glowAngle1 += 0.005f;
        glowAngle2 -= 0.005f;
        if (gMenuClouds)
            gMenuClouds->Update();
        Invalidate();
        if (gMenuPalm)
            gMenuPalm->Update();
        if (gMenuFlyers)
            gMenuFlyers->Update();
        if (logoSwinging)
            SwingLogo();
    }
    water.Tick();
    if (firstPlayer) {
        firstPlayer = false;
        OpenNameDialog();
    }
    // Over the name dialog: a damaged file must not pass for a first start.
    ShowPendingProfileDamage(application);
    ShowPendingSaveFailure(application);
    if (application && application->widgetManager) {
        // The pointer where the widget tree last saw it, on the picture's own scale.
        const int mx = application->widgetManager->mouseX;
        const int my = application->widgetManager->mouseY;
        bird_angry* birds[] = {&bird0, &bird1, &bird2};
        // All birds learn the pointer first, so Animate works with this update's angry flag.
        for (bird_angry* bird : birds)
            bird->TrackCursor(mx, my);
        for (bird_angry* bird : birds)
            bird->Animate(updateCount);
    }
    CBaseMenu::Update();
}

void CMainMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    water.Draw(g);
    if (gMenuClouds)
        gMenuClouds->Draw(g);
    struct Placed {
        MemoryImage* image;
        const Rect& rect;
    };
    for (const Placed& item : {Placed{ship, shipRect}, Placed{trap, trapRect}, Placed{anchor, anchorRect},
                               Placed{palmShadow, palmShadowRect}})
        if (item.image)
            g->DrawImage(item.image, item.rect.x, item.rect.y);
    if (gMenuFlyers)
        gMenuFlyers->Draw(g);
    if (gMenuPalm)
        gMenuPalm->Draw(g);
    if (stolb)
        g->DrawImage(stolb, stolbRect.x, stolbRect.y);
    // The rotation centre is the middle of the top edge, so the logo swings as if hung from there.
    if (logo)
        g->DrawImageWithRotation(logo, static_cast<float>(logoRect.x), static_cast<float>(logoRect.y),
                                 static_cast<float>(logo->width / 2), 0.0f, logoAngle);
    if (FONT_GENERAL) {
        g->SetFont(FONT_GENERAL);
        g->SetColor(Color(255, 255, 255));
        // The greeting starts one welcome width to the left of its rectangle and one notYouRect
        // height above it. With welcomeRect at 300, 80 and 120 wide and a notYouRect 24 high, the
        // line begins at 180, 56.
        const Rect line(welcomeRect.x - welcomeRect.width, welcomeRect.y - notYouRect.height, 500,
                        FONT_GENERAL->Height());
        DrawWrappedText(g, line, welcomeLine, 0, 0);
    }
    if (gOptionAcceleration) {
        g->SetDrawMode(kDrawModeAdditive);
        struct Glow {
            MemoryImage* image;
            const Rect& rect;
            float angle;
        };
        for (const Glow& glow : {Glow{glow1, glow1Rect, glowAngle1}, Glow{glow2, glow2Rect, glowAngle2}}) {
            if (!glow.image)
                continue;
            LazyTransform transform;
            transform.RotateRadians(glow.angle);
            g->DrawImageWithTransform(glow.image, transform, static_cast<float>(glow.rect.x),
                                      static_cast<float>(glow.rect.y));
        }
        g->SetDrawMode(kDrawModeNormal);
    }
    if (copyright)
        g->DrawImage(copyright, copyrightRect.x, copyrightRect.y);
    bird0.Draw(g);
    bird1.Draw(g);
    bird2.Draw(g);
}

}  // namespace Lumo
