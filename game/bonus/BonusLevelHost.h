#pragma once
// What the elements ask of the bonus level they play in: sounds, the progress bar,
// the score and lives of a landed element, the images of the kinds, and the particle
// effects. The bonus level answers; tests record.
namespace Lumo {

struct BonusElement;
class Image;

class BonusLevelHost {
public:
    virtual ~BonusLevelHost() = default;

    virtual void PlaySound(int id) = 0;
    // An element was thrown.
    virtual void AddProgress(int n) = 0;
    // A landed element scores: an item or a bird (score_treasure), or a heart.
    virtual void TreasureLanded(const BonusElement& element) = 0;
    virtual void HeartLanded(const BonusElement& element) = 0;
    // The image of an element kind; null draws nothing and keeps its frame at 0.
    virtual Image* ElementImage(int /*kind*/) { return nullptr; }

    // The sparks that follow a flying element: an emitter handle, −1 for none.
    virtual int AttachSparks(const BonusElement& /*element*/) { return -1; }
    virtual void MoveSparks(int /*emitter*/, float /*x*/, float /*y*/) {}
    virtual void DetachSparks(int /*emitter*/) {}
    // A sinking element splashes at the bottom of the screen.
    virtual void Splash(float /*x*/) {}
};

}  // namespace Lumo
