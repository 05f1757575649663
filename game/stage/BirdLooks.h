#pragma once
// What the stage keeps for the looks of its birds: the humming loops of the bomb,
// flush and rocket shots while they sit in the gun.
#include <cstdint>

namespace Lumo {

class CGame;
class SoundInstance;

enum LoopedSoundIndex : int {
    kLoopBomb = 0,
    kLoopFlush = 1,
    kLoopRocket = 2,
};
inline constexpr int kLoopedSoundCount = 3;

// One looping sound and the channel playing it (none while silent).
struct LoopedSound {
    // Starts a looping channel when the stage has sound; a second start while one
    // plays is ignored, so a loop is never left running unheld.
    void Start(CGame& stage);
    // Releases the channel it holds.
    void Stop();

    int32_t soundId = 0;
    SoundInstance* channel = nullptr;
};

// The looped sound of a special kind (bomb, flush, rocket), or -1.
int LoopedSoundOfKind(int kind);

}  // namespace Lumo
