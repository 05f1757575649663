// Operations of the application object whose full bodies are still being written.
#include "app/LumoAppBase.h"

#include <cstdlib>

namespace Lumo {

bool LumoAppBase::ScheduleFrame(bool) { return true; }
void LumoAppBase::RunUpdate() { ++updateCount; }
bool LumoAppBase::TryRunUpdate() { RunUpdate(); return true; }
void LumoAppBase::CreateMainWindow() {}
void LumoAppBase::ApplyCursor() {}
MusicInterface* LumoAppBase::MakeMusicPlayer(HWND) { return nullptr; }
void LumoAppBase::SaveSettings() {}
void LumoAppBase::LoadSettings() { settingsLoaded = true; }
void LumoAppBase::ShowError(const std::string&) {}
// The widget is not destroyed here; it is queued with the step depth of this moment, so code
// further up the call chain can still use it.
void LumoAppBase::DeleteWidgetLater(Widget* widget) { deleteQueue.emplace_back(stepDepth, widget); }
std::string LumoAppBase::ReadProductVersion(const std::string&) { return std::string(); }
void LumoAppBase::OnCrash() { crashed = true; }
std::string LumoAppBase::CrashReportText() { return std::string(); }
void LumoAppBase::StopApp()
{
    // A second call changes nothing, because the first has already set both flags.
    if (shuttingDown)
        return;
    // From here on StepOnce returns false, which tells its caller to stop stepping.
    leaveLoops = true;
    // With this set, the registry reads and writes no longer add events to a demo being recorded.
    shuttingDown = true;
}
void LumoAppBase::ReadCommandLine() { commandLineRead = true; }
void LumoAppBase::SplitCommandLine(const std::string&) {}
void LumoAppBase::ApplyOption(const std::string&, const std::string&) {}
void LumoAppBase::OnInstanceNotify(WPARAM, LPARAM) {}
void LumoAppBase::HandOffToRunningInstance() {}
void LumoAppBase::Run() {}
// The flag goes up before OnInitDone runs, so an override already sees an initialised application;
// its return value becomes the result of Init.
int32_t LumoAppBase::Init() { initialised = true; return OnInitDone(); }
void LumoAppBase::PlaySoundPanned(int, int) {}
void LumoAppBase::PlaySoundById(int) {}
double LumoAppBase::GetMixerLevel() { return soundLevel; }
void LumoAppBase::SetMixerLevel(double level) { soundLevel = level; }
void LumoAppBase::SetMusicLevel(double level) { musicLevel = level; }
void LumoAppBase::SetSoundLevel(double level) { soundLevel = level; }
void LumoAppBase::Mute(bool automatic) { ++muteCount; if (automatic) ++autoMuteCount; }
void LumoAppBase::Unmute(bool automatic)
{
    // The count stops at zero, so an Unmute without a Mute is ignored. After Mute(true) and
    // Mute(false) the counts are 2 and 1; Unmute(true) brings them to 1 and 0, leaving the user's
    // own mute.
    if (muteCount > 0) {
        --muteCount;
        if (automatic)
            --autoMuteCount;
    }
}
double LumoAppBase::LoadingProgress() { return loadingHandled ? 1.0 : 0.0; }
void LumoAppBase::SetScreenMode(bool windowedMode) { windowed = windowedMode; }
bool LumoAppBase::DrawFrame() { return false; }
void LumoAppBase::RepaintScreen(const Rect*) {}
void LumoAppBase::RunMainLoop() {}
bool LumoAppBase::StepOnce(bool& updated) { updated = false; return !leaveLoops; }
bool LumoAppBase::StepUntilUpdate() { return false; }
// std::exit does not unwind the stack, so destructors of locals in the calling functions do not
// run.
void LumoAppBase::ExitNow(int code) { std::exit(code); }

}  // namespace Lumo
