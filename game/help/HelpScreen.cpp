/*
 * Runs the tutorial page's three looping demonstrations together with its ok button and its box.
 * Update counts the pauses down, steps the row, the driving gun and the catching gun in that
 * order, then copies the profile's flag into the box. Draw lays down the picture, the texts and
 * the demos. The demos share StepDemoBird and its state values but keep separate records, so a
 * round of one does not disturb another. The constructor fetches pictures and texts, OnAttach
 * makes the controls once, and OnDetach takes them out of the manager but leaves their deletion to
 * the destructor.
 */
#include "game/help/HelpScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/Debug.h"
#include "core/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/Screens.h"
#include "game/app/StageImages.h"
#include "game/core/GameUtilities.h"
#include "game/core/Profiles.h"
#include "game/menus/GameDialog.h"
#include "game/stage/Game.h"
#include "graphics/Graphics.h"
#include "graphics/LazyTransform.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Lumo {

namespace {

// The row: bird i stands at x = (i - 1) * 42 + 482 on y 70; the shot (bird 0) starts
// 100 below the bird it will knock out (bird 4, the one colour-4 bird).
constexpr float kRowY = 70.0f;
constexpr float kRowLeft = 482.0f;
// Also the distance at which the rising shot touches its bird, and how far above y 0 the driving
// gun's shot flies before it is dropped.
constexpr float kRowSpacing = 42.0f;
constexpr int kKnocked = 4;
constexpr int kWalker = 7;
constexpr float kShotRise = 1.2f;
constexpr float kWalkerSpeed = -1.2f;
constexpr float kTargetStep = 4.0f;
// Has to divide 255, because the demos test alpha for exactly 0 and 255; 255 / 5 makes a fade of
// 51 updates.
constexpr int kAlphaStep = 5;

// The driving gun turns at these x (its 50-wide half kept inside 60..320).
constexpr float kDriveLeft = 110.0f;
constexpr float kDriveRight = 270.0f;
constexpr float kDriveStep = 1.1f;
constexpr float kFlyingShotRise = 2.4f;
constexpr int kDemoFirePeriod = 3;

// Three times the item's fall speed. The item needs 97 updates to fall from 290 past 406, in which
// the gun can cover 349, more than the 300 between kItemLeft and kItemRight, so it arrives in
// time.
constexpr float kCatchStep = 3.6f;
constexpr float kItemFall = 1.2f;
constexpr float kItemTop = 290.0f;
constexpr int kItemLeft = 460, kItemRight = 760;
constexpr int kItemKinds = 9;

// The gun bird stands this far above the gun's point; pictures of a gun's birds are
// drawn this much higher again.
constexpr float kGunBirdLift = 2.0f;
constexpr float kGunTopLift = 20.0f;

// kStageBirdColours itself is a valid index, as the array has one entry more; a colour outside
// gives null, which DrawCel skips.
MemoryImage* ColourPicture(MemoryImage* const (&pictures)[kStageBirdColours + 1], int colour)
{
    return colour >= 0 && colour <= kStageBirdColours ? pictures[colour] : nullptr;
}

// At least 1 even for a missing picture, so callers can take a remainder by it or clamp to one
// less than it.
int RowsOf(const MemoryImage* image) { return image ? std::max(1, image->rows) : 1; }

void DrawCel(Graphics* g, MemoryImage* image, float x, float y, int row, LazyTransform& t)
{
    // A row past the end shows the last one: row 12 of an 8-row sheet draws row 7.
    if (image)
        g->DrawCelWithTransform(image, x, y, 0, std::clamp(row, 0, RowsOf(image) - 1), t);
}

}  // namespace

CHelpMenu::CHelpMenu(const char* section, int param) : param(param)
{
    LoadOwnBank(section);
    tutorial = GetOnDemandImage("tutorial");
    for (int i = 0; i < kStrings; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "help_string_%d", i + 1);
        strings[i] = GetTextRect(id, stringRects[i]);
    }
    dontShowText = GetTextRect("dont_show", dontShowRect);
    ResetDemoRow();

    drivingGun.x = 190.0f;
    drivingGun.y = 150.0f;
    drivingGun.current.colour = 4;
    drivingGun.next.colour = 2;
    drivingGun.firePeriod = kDemoFirePeriod;
    // A missing picture counts as one row here, so the maximum keeps the firing run from getting
    // too short.
    drivingGun.fireRows = std::max(RowsOf(gStageImageRefs.gunBasis[0]), CGun::kFewestFireRows);

    catchingGun.x = 610.0f;
    catchingGun.y = 440.0f;
    catchingGun.current.x = 610.0f;
    // The gun's y less kGunBirdLift, the same place UpdateCatchDemo gives the bird while the gun
    // follows an item.
    catchingGun.current.y = 438.0f;
    catchingGun.current.colour = 4;
    catchingGun.next.colour = 2;
}

CHelpMenu::~CHelpMenu()
{
    UnloadOnDemandImage("tutorial");
    delete button;
    delete dontShowBox;
}

void CHelpMenu::OnAttach(WidgetManager* manager)
{
    CBaseMenu::OnAttach(manager);
    if (!button)
        button = MakeMenuButton(kOk, "ok", "ok");
    if (manager)
        manager->AddChild(button);
    if (MemoryImage* sheet = GetImage("check_box")) {
        // One sheet serves both looks, its left half unchecked and its right half checked, so the
        // box is half the sheet wide whatever width the layout gives. Without the sheet there is
        // no box, and the rest of the page allows for a null dontShowBox.
        if (!dontShowBox) {
            const int half = sheet->width / 2;
            dontShowBox = new Checkbox(sheet, sheet, kDontShow, this);
            dontShowBox->uncheckedRect = Rect(0, 0, half, sheet->height);
            dontShowBox->checkedRect = Rect(half, 0, half, sheet->height);
            dontShowBox->checked = gProfiles.current && gProfiles.current->noHelpScreen != 0;
            Rect rect;
            GetRect(rect, "check_box");
            dontShowBox->Resize(rect.x, rect.y, half, rect.height);
        }
        if (manager)
            manager->AddChild(dontShowBox);
    }
    DebugPrintf("help: ok at %d %d size %d %d, dont_show at %d %d size %d %d, opened with %d\n", button->x, button->y,
                button->width, button->height, dontShowBox ? dontShowBox->x : -1, dontShowBox ? dontShowBox->y : -1,
                dontShowBox ? dontShowBox->width : 0, dontShowBox ? dontShowBox->height : 0, param);
    // The keys are the page's while it shows, not those of the menu below it.
    if (manager)
        manager->GiveFocus(this);
}

// Takes the controls out so that the manager holds no pointer to them once the destructor has run.
// The null test is for the box, which may not have been made.
void CHelpMenu::OnDetach(WidgetManager* manager)
{
    CBaseMenu::OnDetach(manager);
    if (!manager)
        return;
    for (Widget* control : {static_cast<Widget*>(button), static_cast<Widget*>(dontShowBox)})
        if (control && manager->HasChild(control))
            manager->RemoveChild(control);
    if (returningToMenu && application)
        if (Dialog* menu = application->FindDialog(kDialogGameMenu))
            manager->GiveFocus(menu);
}

void CHelpMenu::OnButtonClick(int id)
{
    if (!application)
        return;
    application->PlaySoundById(SOUND_BUTTON);
    if (id != kOk)
        return;
    int to = kScreenNewGame;
    // No new screen is named here, as the stage is still there under the page.
    if (param == kFromGameMenu)
        to = -1;
    else if (param == kFromMainMenu)
        to = kScreenMainMenu;
    // Noted before the fade, because OnDetach reads it when the page leaves.
    returningToMenu = param == kFromGameMenu;
    application->FadeToScreen(to, kScreenHelp, 0);
}

// Changes the profile record in memory and saves nothing to disk. Without a current profile the
// tick does not last: Update takes the flag as false and clears the box again.
void CHelpMenu::OnCheckboxChange(int id, bool checked)
{
    if (application)
        application->PlaySoundById(SOUND_BUTTON);
    if (id == kDontShow && gProfiles.current) {
        gProfiles.current->noHelpScreen = checked ? 1 : 0;
        DebugPrintf("help: dont_show %d for %s\n", checked ? 1 : 0, gProfiles.current->name);
    }
}

// Starts a round with all eight birds invisible. Bird 1 stands at 482 and bird 7 at 734. From bird
// 1 on the colours are 3 3 2 4 2 2 3, so a colour-2 shot in place of bird 4 makes four of colour 2
// side by side, and once they are gone bird 7 can join the two of colour 3.
void CHelpMenu::ResetDemoRow()
{
    for (int i = 0; i < kRowBirds; ++i) {
        CBird& b = row[i];
        b = CBird();
        b.state = kInRow;
        b.alpha = 0;
        b.path = kLookBird;
        // The unsigned cast keeps the remainder within 0..39 whatever the sign of the random
        // number; the mixed starting frames keep the birds from walking in step.
        b.walkFrame = static_cast<int>(static_cast<uint32_t>(RandomNext()) % 40u);
        b.y = kRowY;
        b.x = static_cast<float>(i - 1) * kRowSpacing + kRowLeft;
        b.colour = (i == 1 || i == 2 || i == 7) ? 3 : i == kKnocked ? 4 : 2;
    }
    // Replaces the row place the loop has just given bird 0: the shot starts at 614, 170, a little
    // to the right of bird 4 at 608, 70.
    CBird& shotBird = row[0];
    shotBird.state = kRising;
    shotBird.x = row[kKnocked].x + 6.0f;
    shotBird.y = row[kKnocked].y + 100.0f;
}

// Throws the bird up and to the left. The pull of 0.01 an update in StepDemoBird turns it round
// after about 100 updates and 50 units of height; bird 4 then passes its limit of y 120 at about
// update 241.
void CHelpMenu::KnockDemoBirdOut(CBird& bird)
{
    bird.vx = -1.0f;
    bird.vy = -1.0f;
    bird.state = kFalling;
    bird.targetSpeed = bird.y + 50.0f;  // the lowest y of its fall
}

// The order of the tests matters: a fall comes first, then the fades, and only a fully visible
// bird goes on to walk, rise or slide. An item gets nothing but its fade-in here, since
// UpdateCatchDemo moves it.
void CHelpMenu::StepDemoBird(CBird& b, int n)
{
    if (b.state == kFalling) {
        // The sideways speed shrinks towards zero by 0.005 an update, whichever way it points.
        b.vx += b.vx > 0.0f ? -0.005f : 0.005f;
        b.vy += 0.01f;
        b.x += b.vx;
        b.y += b.vy;
        if (b.y > b.targetSpeed)
            b.state = kGone;
        return;
    }
    // A bird neither moves nor walks while it fades in.
    if (b.alpha < 255 && b.state != kGone) {
        b.alpha += kAlphaStep;
        return;
    }
    if (b.alpha > 0 && b.state == kGone) {
        // A knocked-out bird keeps falling while it fades.
        if (b.vy != 0.0f) {
            b.vy += 0.01f;
            b.x += b.vx;
            b.y += b.vy;
        }
        b.alpha -= kAlphaStep;
        return;
    }
    if (b.path != kLookBird)
        return;
    if (b.state == kInRow) {
        if (n % 3 == 0)
            b.walkFrame = (b.walkFrame + 1) % RowsOf(gStageImageRefs.birdW[0]);
        b.x += b.speed;
    } else if (b.state == kRising) {
        b.y -= kShotRise;
        CBird& hit = row[kKnocked];
        // From y 170 at 1.2 an update the shot gets this close on its 49th step, at about 111.
        // Bird 4 is stepped later in the same pass, so its place is copied before it starts to
        // fall and the shot heads for the row place itself.
        if (b.y - kRowSpacing < hit.y) {
            KnockDemoBirdOut(hit);
            b.state = kToTarget;
            b.slideX = hit.x;
            b.slideY = hit.y;
        }
    } else if (b.state == kToTarget) {
        const float dx = b.slideX - b.x, dy = b.slideY - b.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A shot already on its target has no direction, and dividing by its zero length would
        // spoil the position.
        if (length > 0.0f) {
            b.x += dx / length * kTargetStep;
            b.y += dy / length * kTargetStep;
        }
        const float ex = b.slideX - b.x, ey = b.slideY - b.y;
        // 25 is a distance of 5 squared. The step of 4 is shorter than that, so the shot cannot
        // jump over the target and swing back and forth; from about 42 away it is set in place on
        // the tenth step.
        if (ex * ex + ey * ey < 25.0f) {
            b.x = b.slideX;
            b.y = b.slideY;
            b.state = kInRow;
        }
    }
}

void CHelpMenu::UpdateRowDemo()
{
    if (rowPause != 0)
        return;
    for (CBird& b : row)
        StepDemoBird(b, updateCount);
    // Holds for one update a round, because the loop below turns bird 0 to kGone at once.
    if (row[0].state == kInRow) {
        // The shot has taken the knocked-out bird's place: four of colour 2 burst, and
        // the last bird walks left to close the gap.
        for (int i : {0, 3, 5, 6})
            row[i].state = kGone;
        row[kWalker].speed = kWalkerSpeed;
    } else if (row[kWalker].x < row[2].x + kRowSpacing) {
        // Bird 2 stands at 524, so the gap is closed when the walker is left of 566; from 734 at
        // 1.2 an update that takes about 140 updates.
        for (int i : {1, 2, kWalker})
            row[i].state = kGone;
    }
    // Being gone is not enough, each bird must also have faded out. The knocked-out bird is the
    // last, as its fall outlasts the walk.
    const bool vanished =
        std::all_of(std::begin(row), std::end(row), [](const CBird& b) { return b.alpha == 0 && b.state == kGone; });
    if (vanished) {
        rowPause = kDemoPause;
        ResetDemoRow();
    }
}

// Drives the gun between its two turning points: at the left it swaps its birds, at the right it
// stops, fires and turns back. The first run from 190 to 270 takes 73 updates. While firing is set
// the gun stands still.
void CHelpMenu::UpdateGunDemo()
{
    CGun& gun = drivingGun;
    if (shot.state == kRising) {
        shot.y -= kFlyingShotRise;
        if (shot.y < -kRowSpacing) {
            if (application)
                application->PlaySoundById(SOUND_OUT_SCREEN);
            shot.state = kGone;
        }
    }
    if (gun.x < kDriveLeft && !gun.firing && !drivingRight) {
        gun.Swap();
        // The swap sounds through the running stage (the page opened from the in-game
        // menu); without one the page gives the sound itself.
        if (application && !gCurrentGame)
            application->PlaySoundById(SOUND_SWAP);
        drivingRight = true;
    } else if (gun.x > kDriveRight && gun.x >= kDriveLeft && !gun.firing && drivingRight) {
        gun.firing = 1;
        drivingRight = false;
    } else if (!gun.firing) {
        gun.x += drivingRight ? kDriveStep : -kDriveStep;
    }
    if (gun.StepFiring(updateCount)) {
        // The loaded bird is copied into the flying one before its colour is overwritten. The next
        // bird's colour then moves up, and the one after it alternates between 4 and 2.
        shot = gun.current;
        shot.state = kRising;
        gun.current.colour = gun.next.colour;
        gun.next.colour = gun.next.colour == 4 ? 2 : 4;
        if (application)
            application->PlaySoundById(SOUND_SHOT);
        // With a target scale of zero DrawGun leaves the new bird out until it has begun to grow.
        gun.current.targetScaleX = gun.current.targetScaleY = 0.0f;
        gun.current.x = gun.x;
        gun.current.y = gun.y - kGunBirdLift;
    }
    if (!gun.firing) {
        gun.current.x = gun.x;
        gun.current.y = gun.y - kGunBirdLift;
        // Falls from 9 to 1 as the gun drives right and then starts again, so the frame follows
        // the distance driven: x 189 gives 9, x 190 gives 8.
        gun.baseFrame = 9 - static_cast<int>(gun.x) % 9;
    }
}

void CHelpMenu::UpdateCatchDemo()
{
    if (catchPause != 0)
        return;
    if (item.state == kGone) {
        item.x = static_cast<float>(GameRandomRange(kItemLeft, kItemRight));
        item.y = kItemTop;
        item.state = kRising;
        item.alpha = 0;
        item.path = kLookItem;
        item.kind = GameRandomRange(0, kItemKinds);
        itemRow = 0;
    }
    CGun& gun = catchingGun;
    // The item hangs at the top until it has faded in; only then do the fall and the chase begin.
    if (item.state == kRising && item.alpha == 255) {
        gun.x += std::clamp(item.x - gun.x, -kCatchStep, kCatchStep);
        gun.current.x = gun.x;
        gun.current.y = gun.y - kGunBirdLift;
        item.y += kItemFall;
        // The gun's bird is at 438, so the catch comes when the item passes y 406.
        if (gun.current.y - 32.0f < item.y) {
            catchPause = kDemoPause;
            item.alpha = 0;
            item.state = kGone;
        }
    }
    // Comes after the catch, so an item just caught, with alpha 0 and state kGone, passes through
    // unchanged.
    StepDemoBird(item, updateCount);
    if (updateCount % 5 == 0) {
        const MemoryImage* picture =
            item.kind >= 0 && item.kind < static_cast<int>(std::size(gStageImageRefs.birdBonus))
                ? gStageImageRefs.birdBonus[item.kind]
                : nullptr;
        itemRow = (itemRow + 1) % RowsOf(picture);
    }
}

void CHelpMenu::Update()
{
    CBaseMenu::Update();
    Invalidate();
    // Counted down before the demos run, so a pause of 100 skips 99 updates and the demo goes on
    // in the hundredth.
    for (int* pause : {&rowPause, &gunPause, &catchPause})
        if (*pause > 0)
            --*pause;
    UpdateRowDemo();
    UpdateGunDemo();
    UpdateCatchDemo();
    const bool flag = gProfiles.current && gProfiles.current->noHelpScreen != 0;
    if (dontShowBox && dontShowBox->checked != flag)
        dontShowBox->SetChecked(flag, false);
}

// A bird in the row uses the walking sheet at its own frame, while a flying, falling or fading one
// uses row 0 of birdHappM. `cel` matters for items alone.
void CHelpMenu::DrawDemoBird(Graphics* g, const CBird& b, int cel) const
{
    if (b.alpha == 0)
        return;
    const StageImages& im = gStageImageRefs;
    MemoryImage* picture = nullptr;
    int pictureRow = 0;
    if (b.path == kLookItem) {
        picture = b.kind >= 0 && b.kind < static_cast<int>(std::size(im.birdBonus)) ? im.birdBonus[b.kind] : nullptr;
        pictureRow = cel;
    } else if (b.state == kInRow) {
        picture = ColourPicture(im.birdW, b.colour);
        pictureRow = b.walkFrame;
    } else {
        picture = ColourPicture(im.birdHappM, b.colour);
    }
    LazyTransform plain;
    // Keeps the tint and the faded colour from reaching whatever is drawn next.
    g->SaveState();
    if (b.alpha < 255) {
        g->SetTintImages(true);
        g->SetColor(Color(255, 255, 255, b.alpha));
    }
    DrawCel(g, picture, b.x, b.y, pictureRow, plain);
    g->RestoreState();
}

// Draws from back to front: the base in the next bird's colour, the upper part in the loaded
// bird's, the shot in flight, then the loaded bird. `flying` may be null, as it is for the
// catching gun.
void CHelpMenu::DrawGun(Graphics* g, const CGun& gun, const CBird* flying) const
{
    const StageImages& im = gStageImageRefs;
    LazyTransform plain;
    DrawCel(g, ColourPicture(im.gunBasis, gun.next.colour), gun.x, gun.y, gun.baseFrame, plain);
    DrawCel(g, ColourPicture(im.gunUp, gun.current.colour), gun.x, gun.y - kGunTopLift, gun.fireFrame, plain);
    if (flying && flying->state != kGone)
        DrawCel(g, ColourPicture(im.birdHappM, flying->colour), flying->x, flying->y - kGunTopLift, 0, plain);
    const CBird& bird = gun.current;
    // The drawn size is a share of the bird's full scale: a target of 0.5 on a scale of 1 draws it
    // at half size. A full scale of zero counts as no size, which avoids the division.
    const float sx = bird.scaleX != 0.0f ? bird.targetScaleX / bird.scaleX : 0.0f;
    const float sy = bird.scaleY != 0.0f ? bird.targetScaleY / bird.scaleY : 0.0f;
    // A bird grown back from nothing is not there yet.
    if (sx <= 0.0f || sy <= 0.0f)
        return;
    LazyTransform grow;
    if (sx != 1.0f || sy != 1.0f)
        grow.Scale(sx, sy);
    DrawCel(g, ColourPicture(im.birdHappM, bird.colour), bird.x, bird.y - kGunTopLift, 0, grow);
}

// The picture goes first because everything else lies on it. The row and the item are left out
// during their pauses, while both guns are drawn throughout.
void CHelpMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (tutorial)
        g->DrawImage(tutorial, 0, 0);
    if (dontShowText && FONT_GENERAL) {
        g->SetFont(FONT_GENERAL);
        g->SetColor(Color(255, 255, 255));
        DrawWrappedText(g, dontShowRect, dontShowText, -1, 0);
    }
    if (FONT_TUTORIAL) {
        g->SetFont(FONT_TUTORIAL);
        g->SetColor(Color(0, 0, 0));
        for (int i = 0; i < kStrings; ++i)
            if (strings[i])
                DrawWrappedText(g, stringRects[i], strings[i], -1, 0);
    }
    if (rowPause == 0)
        for (const CBird& b : row)
            DrawDemoBird(g, b, 0);
    DrawGun(g, drivingGun, &shot);
    if (catchPause == 0)
        DrawDemoBird(g, item, itemRow);
    DrawGun(g, catchingGun, nullptr);
}

namespace {
Widget* MakeHelpScreen(int param) { return new CHelpMenu(ScreenSection(kScreenHelp), param); }
}  // namespace

void RegisterHelpScreen() { RegisterScreenMaker(kScreenHelp, MakeHelpScreen); }

}  // namespace Lumo
