// The end warning: a chain's head near its path end lights the path's door and, once
// the glow is full, animates the warning lights faster the closer it gets and repeats
// the warning sound.
#include <algorithm>
#include <cmath>

#include "game/app/GameBindings.h"
#include "game/stage/Game.h"
#include "graphics/MemoryImage.h"

namespace Lumo {

namespace {

constexpr float kWarningReach = 500.0f;
constexpr int kGlowStep = 5;
constexpr int kFastestPeriod = 2;
constexpr int kSlowestPeriod = 6;

}  // namespace

void CGame::StepEndWarning(int p)
{
    if (defeatState)
        return;
    const size_t at = static_cast<size_t>(p);
    const CBird* head = chains[at].head;
    const float length = Path(p).length;
    if (victoryState == 0 && head && head->distance > length - kWarningReach) {
        if (warningGlow[at] < 255) {
            warningGlow[at] = std::min(warningGlow[at] + kGlowStep, 255);
            return;
        }
        // A head past a stated length shorter than the path's points would give 0 or
        // less: the period stays within its range.
        const float ahead = std::trunc((length - head->distance) / kWarningReach * 5.0f);
        int period = kFastestPeriod;
        if (ahead > 0.0f)
            period = ahead < 4.0f ? kFastestPeriod + static_cast<int>(ahead) : kSlowestPeriod;
        warningPeriod[at] = period;
        if (TickCount() % warningPeriod[at] == 0) {
            const MemoryImage* lights = GetCommonImage("warning");
            const int frames = lights ? lights->rows : 0;
            warningFrame1[at] = frames > 0 ? (warningFrame1[at] + 1) % frames : 0;
            warningFrame2[at] = frames > 0 ? (warningFrame2[at] + 1) % frames : 0;
        }
        if (!warningSound.BothSet()) {
            PlaySound(SOUND_WARNING);
            warningSound.second = warningSound.first;
        }
        return;
    }
    warningGlow[at] = std::max(warningGlow[at] - kGlowStep, 0);
    warningPeriod[at] = 0;
    doorFrame[at] = 0;
}

}  // namespace Lumo
