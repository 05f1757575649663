#pragma once
// The default music back-end. In this form it plays nothing (the library binding comes
// with the audio work); it keeps the overall volume it was given.
#include "audio/MusicInterface.h"
#include "platform/types.h"

namespace Lumo {

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(HWND window);
    ~BassMusicInterface() override = default;

    bool AddSong(int32_t id, const std::string& fileName) override;
    void SetOverallVolume(double volume) override { overallVolume = volume; }
    double GetOverallVolume() const { return overallVolume; }

private:
    HWND window = nullptr;
    double overallVolume = 1.0;
};

}  // namespace Lumo
