#pragma once
// Sounds made by code, for programs and tests that have no data files: a sine tone as
// a PCM WAV file and a short tracker module (a four-channel module with one looped
// sample and a little tune). Both return false when the file cannot be written.
#include <string>

namespace Lumo {

bool WriteSineWave(const std::string& path, double frequency, double seconds, int sampleRate = 22050,
                   double amplitude = 0.5);
bool WriteTrackerModule(const std::string& path);

}  // namespace Lumo
