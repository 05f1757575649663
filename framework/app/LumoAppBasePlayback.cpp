// The keys that control a demo while it plays. Positions are counted back from the
// demo's end, since playback can only move forward.
#include <cctype>

#include "app/LumoAppBase.h"

namespace Lumo {

void LumoAppBase::OnPlaybackKey(int c)
{
    // Milliseconds before the end that the keys "4" to "9" run to.
    static constexpr int32_t kBeforeEnd[] = {120000, 90000, 60000, 30000, 10000, 5000};
    const int32_t frame = scheduler.frameTime > 0 ? scheduler.frameTime : 10;
    switch (std::toupper(c & 0xFF)) {
    case '+': scheduler.speed *= 1.5; break;
    case '-': scheduler.speed /= 1.5; break;
    case '=': scheduler.speed = 1.0; break;
    case '0': demo.demoTargetUpdate = demo.demoLength; break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': demo.demoTargetUpdate = demo.demoLength - kBeforeEnd[(c & 0xFF) - '4'] / frame; break;
    case 'M': demo.demoRunOn = true; break;
    case 'N':
        demo.demoTargetUpdate = scheduler.updateCount + 1;
        demo.demoDrawNow = true;
        break;
    case 'P':
        demo.demoPaused = !demo.demoPaused;
        ResetUpdateTimer();
        break;
    case 'S': ToggleDemoSound(); break;
    default: break;
    }
}

void LumoAppBase::ToggleDemoSound()
{
    if (GetMusicLevel() != 0) {
        savedMusicLevel = GetMusicLevel();
        SetMusicLevel(0);
    } else {
        SetMusicLevel(savedMusicLevel);
    }
    if (GetSoundLevel() != 0) {
        savedSoundLevel = GetSoundLevel();
        SetSoundLevel(0);
    } else {
        SetSoundLevel(savedSoundLevel);
    }
}

}  // namespace Lumo
