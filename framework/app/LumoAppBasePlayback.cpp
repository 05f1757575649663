// The keys that control a demo while it plays. Positions are counted back from the
// demo's end, since playback can only move forward.
#include <algorithm>
#include <cctype>

#include "app/DemoPlaybackTexts.h"
#include "app/LumoAppBase.h"
#include "core/Strings.h"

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

std::vector<std::pair<std::string, int32_t>> DemoMarkerItems(const DemoRecorder& demo, int32_t updateCount,
                                                             int32_t frameTime)
{
    std::vector<std::pair<std::string, int32_t>> items;
    for (const DemoMarker& marker : demo.demoMarkers) {
        if (marker.update <= updateCount)
            continue;  // passed already
        const int64_t t = int64_t{demo.demoLength - marker.update} * frameTime;
        const std::string text =
            FormatString("%s (%02d:%02d:%02d)", marker.name.c_str(), static_cast<int>(t / 3600000),
                         static_cast<int>((t / 60000) % 60), static_cast<int>(t / 1000 - (t / 60000) * 60));
        items.emplace_back(text, marker.update);
    }
    return items;
}

bool DemoJumpTarget(const std::string& text, int32_t demoLength, int32_t frameTime, int32_t& target)
{
    if (text.empty() || frameTime <= 0)
        return false;
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(':', start), text.size());
        const std::string part = text.substr(start, end - start);
        // A day is far beyond any demo; longer texts are refused before they overflow.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        seconds = seconds * 60 + std::stoll(part);
        if (seconds > 1000000000)
            return false;
        if (end == text.size())
            break;
        start = end + 1;
    }
    target = static_cast<int32_t>(demoLength - ((seconds + 1) * 1000) / frameTime);
    return true;
}

}  // namespace Lumo
