// The game application's screen switching and fades, the screen base's button layout,
// and the bindings of sounds and fonts, over a catalogue written into a test folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ResourceManager.h"
#include "game/app/BaseMenu.h"
#include "game/app/Fade.h"
#include "game/app/GameApp.h"
#include "game/app/GameBindings.h"
#include "game/app/Screens.h"
#include "game/core/ContainerFormats.h"
#include "game/core/ImageBank.h"
#include "graphics/Font.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"
#include "GameTestFolder.h"

namespace Lumo {
namespace {

// Every character 8 pixels wide, 10 high.
class FixedFont : public Font {
public:
    FixedFont() { height = 10; }
    int StringWidth(const std::string& text) const override { return 8 * static_cast<int>(text.size()); }
    Font* Clone() const override { return new FixedFont(*this); }
};

std::vector<std::string> gMade;

class NamedScreen : public CBaseMenu {
public:
    explicit NamedScreen(std::string n) : name(std::move(n)) { gMade.push_back(name); }
    std::string name;
};

template <int Id>
Widget* MakeNamed(int param)
{
    return new NamedScreen(std::to_string(Id) + ":" + std::to_string(param));
}

class GameAppTest : public GameTestFolder {
protected:
    void SetUp() override
    {
        GameTestFolder::SetUp();
        std::filesystem::create_directories("data");
        ASSERT_TRUE(WriteCatalogue("data/birds.ddm", {800, 600, "Birds", "1.0", "Software\\Maker\\", "birds"}));
        ASSERT_TRUE(WriteTextTable("data/birds.ddt", {{"play", "Play"}, {"btn", "Button"}}));
        gMade.clear();
        for (int id : {1, 2, 3, 4, 5, 7, 8, 9, 12})
            RegisterScreenMaker(id, nullptr);
        RegisterScreenMaker(2, MakeNamed<2>);
        RegisterScreenMaker(4, MakeNamed<4>);
        RegisterScreenMaker(5, MakeNamed<5>);
        RegisterScreenMaker(12, MakeNamed<12>);
        RegisterNewGameStarter(nullptr);
        app = std::make_unique<GameApp>();
        gGameApp = app.get();
        app->fade = new CFade(app.get());
        app->widgetManager->AddChild(app->fade);
        gFadeAlpha = 0;
    }
    void TearDown() override
    {
        app.reset();
        gGameApp = nullptr;
        GameTestFolder::TearDown();
    }
    std::string Slot(int id) const
    {
        auto* screen = dynamic_cast<NamedScreen*>(app->screens[id]);
        return screen ? screen->name : app->screens[id] ? "?" : "-";
    }
    // Updates the fade until it has switched (alpha reached 255); the count of updates.
    int FadeOutUpdates()
    {
        int n = 0;
        while (app->fade->state == CFade::kFadingOut && n < 1000) {
            app->fade->Update();
            ++n;
        }
        return n;
    }
    std::unique_ptr<GameApp> app;
};

TEST_F(GameAppTest, FadeTakesFiftyOneUpdatesEachWayAndSwitchesWhenBlack)
{
    app->FadeToScreen(2, -1, 0);
    for (int i = 0; i < 50; ++i)
        app->fade->Update();
    EXPECT_EQ(Slot(2), "-");
    EXPECT_EQ(gFadeAlpha, 250);
    app->fade->Update();
    EXPECT_EQ(Slot(2), "2:0");
    EXPECT_EQ(gFadeAlpha, 255);
    EXPECT_EQ(app->fade->state, CFade::kFadingIn);
    int in = 0;
    while (app->fade->state == CFade::kFadingIn) {
        app->fade->Update();
        ++in;
    }
    EXPECT_EQ(in, 51);
    EXPECT_EQ(app->fade->state, CFade::kFinished);

    // A fade that takes over starts at the current alpha.
    gFadeAlpha = 200;
    app->FadeToScreen(4, 2, 7);
    EXPECT_EQ(FadeOutUpdates(), 11);
    EXPECT_EQ(Slot(4), "4:7");
    EXPECT_EQ(Slot(2), "-");
}

TEST_F(GameAppTest, SwitchCases)
{
    app->SwitchScreen(2, -1, 0);
    app->SwitchScreen(5, -1, 3);  // help opened over the menu
    EXPECT_EQ(Slot(5), "5:3");
    app->SwitchScreen(-1, 5, 0);  // removes help; the menu shows again
    EXPECT_EQ(Slot(5), "-");
    EXPECT_EQ(Slot(2), "2:0");

    app->SwitchScreen(12, -1, 0);
    app->SwitchScreen(12, 12, 0);  // the next comic page: a new screen
    EXPECT_EQ(gMade, (std::vector<std::string>{"2:0", "5:3", "12:0", "12:0"}));

    gMade.clear();
    app->SwitchScreen(2, 12, 9);  // exists already: only the removal happens
    EXPECT_TRUE(gMade.empty());
    EXPECT_EQ(Slot(12), "-");
    EXPECT_EQ(Slot(2), "2:0");

    // Refused and logged: no such screen, a stage or bonus level not made first, a
    // screen without a maker.
    for (int to : {0, 14, 99, 6, 10, 3}) {
        SCOPED_TRACE(to);
        app->SwitchScreen(to, -1, 0);
        EXPECT_TRUE(gMade.empty());
    }
    for (int i = 0; i < kScreenSlots; ++i) {
        if (i != 2) {
            EXPECT_EQ(app->screens[i], nullptr) << i;
        }
    }
}

TEST_F(GameAppTest, NewGameWhoseLevelDoesNotLoadGoesToTheMainMenu)
{
    RegisterNewGameStarter([]() -> Widget* { return nullptr; });
    app->SwitchScreen(4, -1, 0);
    app->FadeToScreen(kScreenNewGame, 4, 0);
    FadeOutUpdates();
    EXPECT_EQ(app->screens[kScreenStage], nullptr);
    EXPECT_EQ(Slot(4), "-");
    EXPECT_EQ(Slot(2), "2:0");

    RegisterNewGameStarter([]() -> Widget* { return new NamedScreen("stage"); });
    app->FadeToScreen(kScreenNewGame, 2, 0);
    FadeOutUpdates();
    EXPECT_EQ(Slot(kScreenStage), "stage");
    EXPECT_TRUE(app->widgetManager->HasChild(app->screens[kScreenStage]));
}

TEST_F(GameAppTest, LeavingALevelDropsTheDrawingCachesOfThePicturesThatStay)
{
    // Which format the copy is packed in does not matter here.
    const NativeDisplay display{};
    // A picture of the common bank, drawn by the menus and the levels alike.
    MemoryImage bird(app.get());
    const uint32_t pixels[4] = {0xFF112233, 0x80445566, 0x00000000, 0xFF000000};
    bird.SetPixels(pixels, 2, 2, true);
    auto draw = [&] {
        bird.GetPremultipliedCopy(display);
        bird.GetAlphaRunTable();
    };
    draw();
    // From menu to menu the caches stay: the next one may draw the same pictures.
    app->SwitchScreen(2, -1, 0);
    app->SwitchScreen(4, 2, 0);
    EXPECT_NE(bird.displayCopy, nullptr);
    EXPECT_NE(bird.alphaRunTable, nullptr);
    for (int level : {kScreenStage, kScreenBonus}) {
        SCOPED_TRACE(level);
        app->screens[level] = new NamedScreen("level");
        app->widgetManager->AddChild(app->screens[level]);
        draw();
        app->SwitchScreen(kScreenResults, level, 0);
        EXPECT_EQ(app->screens[level], nullptr);
        EXPECT_EQ(bird.displayCopy, nullptr);
        EXPECT_EQ(bird.alphaRunTable, nullptr);
        ASSERT_NE(bird.bits, nullptr);
        EXPECT_EQ(bird.bits[1], pixels[1]);
    }
}

TEST_F(GameAppTest, TheScreenANewGameEndsOnHasTheKeysOnceFadedIn)
{
    // The new game's slot only asks for the stage, which lands in the stage's slot, or,
    // refused, for the main menu: the fade must hand the keys to the screen shown
    // (Escape and typed words reach the stage, the menu's keys work).
    struct Case {
        const char* what;
        NewGameStarter starter;
        int shown;
        const char* slot;
    };
    const Case cases[] = {
        {"the level loads", []() -> Widget* { return new NamedScreen("stage"); }, kScreenStage, "stage"},
        {"the level is refused", []() -> Widget* { return nullptr; }, kScreenMainMenu, "2:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterNewGameStarter(c.starter);
        app->SwitchScreen(5, -1, 0);
        app->FadeToScreen(kScreenNewGame, 5, 0);
        FadeOutUpdates();
        for (int n = 0; app->fade->state != CFade::kFinished && n < 1000; ++n)
            app->fade->Update();
        ASSERT_EQ(Slot(c.shown), c.slot);
        EXPECT_EQ(app->screens[kScreenNewGame], nullptr);
        EXPECT_EQ(app->fade->to, c.shown);
        EXPECT_EQ(app->widgetManager->focusWidget, app->screens[c.shown]);
        app->DestroyScreens();
    }
}

TEST_F(GameAppTest, FocusPausesTheStageElseTheBonusLevel)
{
    struct Playing : NamedScreen {
        using NamedScreen::NamedScreen;
        void SetFocusPause(bool on) override { pauses.push_back(on); }
        std::vector<bool> pauses;
    };
    auto* bonus = new Playing("bonus");
    app->screens[kScreenBonus] = bonus;
    app->OnFocusLost();
    app->OnFocusGained();
    EXPECT_EQ(bonus->pauses, (std::vector<bool>{true, false}));
    auto* stage = new Playing("stage");
    app->screens[kScreenStage] = stage;
    app->OnFocusLost();
    EXPECT_EQ(stage->pauses, std::vector<bool>{true});
    EXPECT_EQ(bonus->pauses.size(), 2u);
}

TEST_F(GameAppTest, ButtonsTakeTheirLayoutFromTheBank)
{
    std::filesystem::create_directories("data");
    auto entry = [](const char* name, int x, int w) {
        ImageDescriptor d{};
        SetDescriptorName(d, name);
        d.x = x;
        d.width = w;
        d.y = 40;
        d.height = 30;
        return d;
    };
    ASSERT_TRUE(WriteSection("data/lay.ddi", {entry("wide", 100, 200), entry("narrow", 100, 50), entry("btn", 5, 0)}));
    CEngineImageBase bank(app->catalogue, app.get());
    bank.LoadSection("lay");
    FixedFont font;

    struct Case {
        const char* name;
        const char* textId;
        const char* label;  // already on the button
        std::string wantLabel;
        Rect wantRect;
    };
    const Case cases[] = {
        {"wide", "play", "", "Play", Rect(100 + (200 - 32) / 2, 40, 32, 10)},
        {"wide", nullptr, "TenLetters", "TenLetters", Rect(160, 40, 80, 10)},
        {"narrow", nullptr, "TenLetters", "TenLetters", Rect(100, 40, 80, 10)},
        {"btn", nullptr, "", "Button", Rect(5, 40, 48, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWidget button(1, nullptr);
        button.label = c.label;
        Rect rect;
        app->LayoutButton(&button, rect, c.name, &font, c.textId, &bank);
        EXPECT_EQ(button.label, c.wantLabel);
        EXPECT_EQ(rect, c.wantRect);
        EXPECT_EQ(Rect(button.x, button.y, button.width, button.height), c.wantRect);
    }

    // An image of 300 pixels holds three looks of 100.
    MemoryImage sheet;
    sheet.Create(300, 24);
    ButtonWidget button(2, nullptr);
    button.buttonImage = &sheet;
    Rect rect;
    app->LayoutButton(&button, rect, "wide", &font, nullptr, &bank);
    EXPECT_EQ(button.normalRect, Rect(0, 0, 100, 24));
    EXPECT_EQ(button.overRect, Rect(100, 0, 100, 24));
    EXPECT_EQ(button.downRect, Rect(200, 0, 100, 24));
    EXPECT_EQ(Rect(button.x, button.y, button.width, button.height), Rect(100, 40, 100, 24));
    EXPECT_EQ(rect, Rect(100, 40, 200, 30));
    bank.UnloadAll();
}

TEST_F(GameAppTest, TheFontGlobalsGoWithTheApplication)
{
    FixedFont font;
    FONT_GENERAL = &font;
    FONT_TUTORIAL = &font;
    app.reset();
    // A stage drawn after the application is gone finds no font, not a freed one.
    EXPECT_EQ(FONT_GENERAL, nullptr);
    EXPECT_EQ(FONT_TUTORIAL, nullptr);
}

TEST(GameBindings, StopAtTheFirstMissingIdInOrder)
{
    EXPECT_EQ(kGameSoundCount, 62);
    EXPECT_EQ(kGameFontCount, 11);
    EXPECT_STREQ(kGameSoundIds[kGameSoundCount - 1], "SOUND_WIN");

    // A manager that knows every sound but SOUND_WIN and no font at all.
    class Manager : public ResourceManager {
    public:
        Manager() : ResourceManager(nullptr) {}
        int32_t RequireSound(const std::string& id) override
        {
            asked.push_back(id);
            if (id == "SOUND_WIN")
                throw ResourceManagerException("Sound resource not found: " + id);
            return static_cast<int32_t>(asked.size());
        }
        Font* RequireFont(const std::string& id) override
        {
            asked.push_back(id);
            throw ResourceManagerException("Font resource not found: " + id);
        }
        std::vector<std::string> asked;
    } manager;
    SOUND_WIN = -1;
    EXPECT_FALSE(BindGameSounds(&manager));
    EXPECT_EQ(manager.asked.size(), 62u);
    EXPECT_EQ(SOUND_BACK_TR, 1);
    EXPECT_EQ(SOUND_WARNING, 61);
    EXPECT_EQ(SOUND_WIN, -1);

    manager.asked.clear();
    EXPECT_FALSE(BindGameFonts(&manager));
    EXPECT_EQ(manager.asked, std::vector<std::string>{"FONT_GENERAL"});
}

}  // namespace
}  // namespace Lumo
