#pragma once
// The elements and the boat of one bonus level and the rules that move them: the queue
// on the ledge, one element waiting at the stop at a time, throws, bounces on the
// spring board, hops onto the deck, landings and sinkings. The bonus level owns one and
// steps it once per update; what the rules ask of the level goes to its host.
#include <vector>

#include "game/bonus/BonusBoat.h"
#include "game/bonus/BonusElement.h"
#include "game/core/BonusLevelFile.h"

namespace Lumo {

class BonusLevelHost;
class Graphics;

class BonusPlayfield {
public:
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    // Gaps on the ledge: a blocked element stands this far behind the one before it,
    // and walks on once that one is more than kWalkOnGap ahead.
    static constexpr int kQueueGap = 42;
    static constexpr int kWalkOnGap = 44;
    // Updates until the next throw after an element sank with nothing else in flight.
    static constexpr int kThrowAfterLoss = 15;

    explicit BonusPlayfield(BonusLevelHost& host) : host(host) {}

    // The elements of the description, queued off screen left of the ledge
    // (x = −33 (i + 1)), each with its kind's image from the host.
    void MakeElements(const BonusLevelDesc& desc, const BonusGeometry& levelGeometry);
    void Clear();
    // One update of every element in order; n is the level's update count (frames
    // advance on even ones). True while some element is still in play.
    bool StepElements(int n);
    // Every element in play that has an image, birds turned by their angle.
    void DrawElements(Graphics* g);

    std::vector<BonusElement> elements;
    BonusBoat boat;
    BonusGeometry geometry;
    // The element at the stop (it stays named after it is thrown), −1 for none.
    int waiting = -1;
    int caught = 0;

private:
    // What one element's step noted for the pass over all of them.
    struct PassNotes {
        bool inFlight = false;
        bool lost = false;
    };
    void StepElement(size_t i, bool even, PassNotes& notes);
    void StepFlying(BonusElement& e, bool even, PassNotes& notes);
    void BounceOnSpring(BonusElement& e);
    void Sink(BonusElement& e);

    BonusLevelHost& host;
};

}  // namespace Lumo
