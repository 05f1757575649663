// The tutorial of the first level: eight short hand-made rows on path 0, one after
// another, the gun given the colour that solves each and a hint over the bird to shoot
// at. Rows 0 to 3 stand once they have rolled in, rows 4 to 7 repeat them moving; after
// the eighth the level goes on as any other.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Debug.h"
#include "game/core/Profiles.h"
#include "game/stage/Game.h"
#include "game/stage/SavedGame.h"

namespace Lumo {

namespace {

struct TutorialRow {
    // Colour and distance of the birds behind the leader, front to back.
    std::array<std::pair<int, float>, 6> birds;
    int count;
    int gunColour;
    float pathSpeed;
    int colourOverride;
};

constexpr float kLeaderDistance = -10.0f;

constexpr std::array<TutorialRow, 4> kRows = {{
    {{{{1, -52.0f}, {1, -94.0f}, {2, -136.0f}}}, 3, 1, 0.2f, -1},
    {{{{1, -52.0f}, {2, -94.0f}, {2, -136.0f}}}, 3, 2, 0.3f, -1},
    {{{{3, -52.0f}, {3, -94.0f}, {2, -136.0f}, {3, -178.0f}}}, 4, 3, 0.4f, -1},
    {{{{1, -10.0f}, {3, -52.0f}, {3, -94.0f}, {2, -136.0f}, {2, -178.0f}, {1, -220.0f}}}, 6, 2, 0.5f, 1},
}};

}  // namespace

bool CGame::CheckTutorialRecords()
{
    if (!tutorialOn)
        return true;
    const int records = 2 * static_cast<int>(std::ceil(Path(0).length / kBirdSpacing));
    if (records >= kTutorialRecords)
        return true;
    char field[96];
    std::snprintf(field, sizeof field, "path 0 holds %d records, the tutorial needs %d", records, kTutorialRecords);
    loadError = levelFile + ": " + field;
    DebugPrintf("level start refused: %s\n", loadError.c_str());
    return false;
}

void CGame::SetTutorialStep(int step)
{
    const TutorialRow& row = kRows[static_cast<size_t>(((step % 4) + 4) % 4)];
    chainCount = comboCount = 0;
    tutorialColourOverride = -1;

    BirdChain& chain = chains[0];
    chain.freeList.clear();
    for (CBird& b : chain.store) {
        b.state = kBirdFree;
        b.alpha = 0;
        b.path = 0;
        b.speed = b.targetSpeed = 0.0f;
        b.driver = b.leader = b.sliding = b.reserved89 = 0;
        b.settleState = 0;
        b.fuse = 0;
        b.next = b.prev = nullptr;
        b.coupled = b.attached = 0;
        chain.freeList.push_back(&b);
    }
    chain.head = chain.tail = nullptr;
    colourCounts.fill(0);

    const int count = row.count + 1;
    if (static_cast<int>(chain.freeList.size()) < count)
        return;  // refused at the level start; nothing to lay out
    for (int i = 0; i < count; ++i) {
        CBird& b = *chain.freeList[static_cast<size_t>(i)];
        const bool leader = i == 0;
        b.colour = leader ? kLeaderColour : row.birds[static_cast<size_t>(i - 1)].first;
        b.distance = leader ? kLeaderDistance : row.birds[static_cast<size_t>(i - 1)].second;
        b.state = kBirdOnPath;
        b.kind = kKindOrdinary;
        b.leader = i <= 1 ? 1 : 0;
        b.coupled = b.attached = i + 1 < count ? 1 : 0;
        b.driver = i + 1 == count ? 1 : 0;
        b.scaleX = b.scaleY = b.targetScaleX = b.targetScaleY = 1.0f;
        b.scaleMode = 255;
        b.inShade = 0;
        b.shadeIndex = 0;
        b.tintRed = b.tintGreen = b.tintBlue = 255;
        b.carriesBonus = 0;
        b.pose = kPoseWalk;
        b.poseFrame = 0;
        b.idleTicks = 20;
        b.turned = 0;
        b.mirrored = 0;
        b.facingForward = 1;
        b.pendingColour = -1;
        b.recolourDelay = b.recolourTicks = 0;
        b.offsetX = b.offsetY = 0.0f;
        b.prev = i + 1 < count ? chain.freeList[static_cast<size_t>(i + 1)] : nullptr;
        b.next = leader ? nullptr : chain.freeList[static_cast<size_t>(i - 1)];
        b.MoveAlongPath(0.0f);
        if (b.colour >= 0 && b.colour < static_cast<int>(colourCounts.size()))
            ++colourCounts[static_cast<size_t>(b.colour)];
    }
    chain.head = chain.freeList[0];
    chain.tail = chain.freeList[static_cast<size_t>(count - 1)];
    chain.freeList.erase(chain.freeList.begin(), chain.freeList.begin() + count);

    gun.current.colour = gun.next.colour = tutorialColour = row.gunColour;
    pathSpeed[0] = row.pathSpeed;
    tutorialColourOverride = row.colourOverride;
}

void CGame::AdvanceTutorial()
{
    // Only path 0 holds the tutorial's rows.
    if (!tutorialOn || chains[0].tail)
        return;
    if (++tutorialStep >= kTutorialSteps) {
        tutorialOn = 0;
        tutorialColour = -1;
        pathSpeed[0] = static_cast<float>(level.header.pathSpeed[0]) / 100.0f;
        return;
    }
    SetTutorialStep(tutorialStep);
    hintTarget = FindHintTarget();
}

void CGame::StartTutorialOrSavedGame()
{
    const bool continued = gContinueSavedGame;
    gContinueSavedGame = false;
    if (tutorialOn) {
        SetTutorialStep(0);
        hintTarget = FindHintTarget();
        return;
    }
    if (!continued || !gProfiles.current)
        return;
    // Checked again at the start itself: since the request the profile may have moved
    // (a new game from another level) or dropped its save.
    const ProfileRecord& profile = *gProfiles.current;
    const std::string path = SavedGamePath(profile);
    const std::string recorded(profile.savePath, strnlen(profile.savePath, sizeof profile.savePath));
    if (path.empty() || path != recorded || !SavedGameMatches(path)) {
        DebugPrintf("stage: no saved game of this level to restore (\"%s\")\n", path.c_str());
        return;
    }
    if (!LoadSavedGame(path))
        return;
    // The level was opened before it was saved: its new bonus is not offered again,
    // and the dialog's throw would replace an item restored in flight.
    introHandled = 1;
    DebugPrintf("stage: the saved game %s is restored\n", path.c_str());
}

}  // namespace Lumo
