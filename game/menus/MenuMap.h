#pragma once
// The map of stages: an icon per level at its place on the island, the levels reached
// open, the rest locked. The player points at a reached level to read its name, picks
// one and plays it; the map stays on screen with a loading bar while the level loads.
#include <cstdint>

#include "core/Rect.h"
#include "game/app/BaseMenu.h"
#include "game/app/MenuScenery.h"
#include "game/app/Screens.h"

namespace Lumo {

class ButtonWidget;
class CBaseMenu;
class MemoryImage;

// The stage table as the menus read it: the stages it has levels for, and the levels of
// one of them.
int MapStageCount();
int MapLevelsOf(int stage);
// A stage and level read from a profile, brought inside the stage table.
void ClampMapPosition(int32_t& stage, int32_t& level);
// "<chapter> <stage + 1>, <level> <level + 1>" from the screen's texts (each part within
// 31 characters, the whole within 63) into caption; returns the level's name text
// ("name_stage_<stage + 1>_<level + 1>"), null when the set has none.
const char* FormatLevelCaption(CBaseMenu& screen, int stage, int level, char (&caption)[64]);

// Makes the bonus level and loads its level; null when it did not load (the half-made
// screen deleted). The map puts what it returns in the bonus level's slot.
void RegisterBonusLevelStarter(NewGameStarter starter);

// An image rocking about its position.
struct MapSwinger {
    float angle = 0;
    float amplitude = 0;
    int phase = 0;
    int period = 6000;
    MemoryImage* image = nullptr;
    float x = 0;
    float y = 0;
    float pivotX = 0;
    float pivotY = 0;
    float baseAngle = 0;

    void Start();
    void Tick();
    void Draw(Graphics* g);
};

struct MapPalm {
    MapSwinger leaves[4];
    MemoryImage* top = nullptr;
    int x = 0;
    int y = 0;
};

class CMenuMap : public CBaseMenu {
public:
    enum ButtonId { kContinue = 100, kBack = 101 };
    static constexpr int kDialogNewGame = 2;
    static constexpr int kPalms = 14;
    static constexpr int kNearDistance = 10;

    CMenuMap(const char* section, int param);
    ~CMenuMap() override;

    void OnAttach(WidgetManager* manager) override;
    void OnDetach(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseUp(int x, int y, int code) override;
    void OnMouseDrag(int x, int y) override;
    void OnChar(char ch) override;
    void OnButtonClick(int id) override;

    // Plays the selected level (button 100 and Enter).
    void PlaySelected();
    // Starts the level of the current position.
    void StartLevel();
    // Called while a level loads: moves the bar, lowers the menu song and presents the
    // map at once, since the loading holds the main loop.
    void ShowLoadProgress(float fraction) override;
    void RefreshCaption();
    void RefreshHoverCaption();

    static bool PointNear(int ax, int ay, int bx, int by, int distance);
    // The stage and level (from 0) of a global level index; both -1 beyond the last.
    static void IndexToStageLevel(int index, int& stage, int& level);
    static int StageLevelToIndex(int stage, int level);

    ButtonWidget* buttons[2] = {};
    bool starting = false;
    int autoStart = 0;
    int selected = 0;
    int reached = 0;
    int hovered = -1;
    // Set by the first update while a level starts, which clears the sparks for good.
    bool particlesCleared = false;
    char caption[64] = {};
    const char* levelName = nullptr;
    MemoryImage* iconSmall = nullptr;
    MemoryImage* iconBig = nullptr;
    MemoryImage* mapImage = nullptr;
    // The sea over the map, which the overlay draws first.
    CSwingImage water;
    MapSwinger ships[2];
    int shipCount = 0;
    MapPalm palms[kPalms];
    Rect titleRect;
    MemoryImage* barImage = nullptr;
    Rect barRect;
    Rect fillDest;
    Rect fillSource;
    const char* loadingText = nullptr;
    Rect loadingRect;

private:
    void MakeButtons();
    void ShowButtons(bool show);
    void BuildCaption(int index);
    // One burst of sparks round a level's map point.
    void SparkAtLevel(int index);
    // A start that did not load: the map browses again with its buttons.
    void StartFailed(const char* why);
    // Shows the player that the chosen level could not be read.
    void TellLevelUnreadable();
};

}  // namespace Lumo
