#pragma once
// A bonus level's elements and boat without the screen: a host that records what the
// rules ask of the level, sounds with ids of their own, and images that only have rows.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/GameBindings.h"
#include "game/bonus/BonusElement.h"
#include "game/bonus/BonusLevelHost.h"
#include "game/bonus/BonusPlayfield.h"
#include "game/core/GameUtilities.h"
#include "core/MersenneTwister.h"
#include "graphics/Image.h"

namespace BonusFixtures {

class RecordingHost : public Lumo::BonusLevelHost {
public:
    void PlaySound(int id) override { sounds.push_back(id); }
    void AddProgress(int n) override { progress += n; }
    void TreasureLanded(const Lumo::BonusElement& e) override { treasures.push_back(e.kind); }
    void HeartLanded(const Lumo::BonusElement& e) override { hearts.push_back(e.kind); }
    Lumo::Image* ElementImage(int kind) override { return kind < Lumo::kBonusBird ? &itemImage : &birdImage; }
    int AttachSparks(const Lumo::BonusElement&) override { return ++emitters; }
    void DetachSparks(int emitter) override { detached.push_back(emitter); }
    void Splash(float x) override { splashes.push_back(x); }

    void Reset()
    {
        sounds.clear();
        progress = 0;
        treasures.clear();
        hearts.clear();
        emitters = 0;
        detached.clear();
        splashes.clear();
    }
    int Count(int sound) const
    {
        int n = 0;
        for (int id : sounds)
            n += id == sound ? 1 : 0;
        return n;
    }

    std::vector<int> sounds;
    int progress = 0;
    std::vector<int> treasures, hearts;
    int emitters = 0;
    std::vector<int> detached;
    std::vector<float> splashes;
    Lumo::Image itemImage, birdImage;
};

// The elements' rules over a level of `kinds` (release time 10 × t each, the throw
// speed (1.2, −2.95)), the boat centred at the default height; the sounds the rules
// play get ids of their own.
class Playfield : public ::testing::Test {
protected:
    void SetUp() override
    {
        Lumo::InitTrigTables();
        Lumo::SetGameRandomSeed(12345);
        Lumo::RandomSeed(6789);
        Lumo::SOUND_VILET_NEW = 1;
        Lumo::SOUND_PROPAST = 2;
        Lumo::SOUND_PRIG_SKOK = 3;
        Lumo::SOUND_USPECH = 4;
        host.itemImage.rows = 20;
        host.birdImage.rows = 8;
    }

    void Make(const std::vector<int>& kinds, int releaseTime)
    {
        Lumo::BonusLevelDesc desc;
        for (int kind : kinds) {
            desc.elementKinds.push_back(kind);
            desc.releaseTimes.push_back(releaseTime);
            desc.speeds.push_back({1.2f, -2.95f});
        }
        field.MakeElements(desc, geometry);
        field.boat.Start(400, geometry);
    }

    // Runs updates until `done` or `limit` updates; the number run.
    template <typename Done>
    int RunUntil(Done done, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            field.StepElements(++tick);
            field.boat.Update(tick);
        }
        ADD_FAILURE() << "not done after " << limit << " updates";
        return limit;
    }

    Lumo::BonusElement& E(size_t i) { return field.elements[i]; }

    // Puts element i in the air at (x, y) with velocity (vx, vy).
    void Throw(size_t i, float x, float y, float vx, float vy)
    {
        Lumo::BonusElement& e = E(i);
        e.state = Lumo::kElementFlying;
        e.x = x;
        e.y = y;
        e.vx = vx;
        e.vy = vy;
        e.hasFollower = 0;
        if (i + 1 < field.elements.size())
            E(i + 1).follows = 0;
    }

    RecordingHost host;
    Lumo::BonusGeometry geometry;
    Lumo::BonusPlayfield field{host};
    int tick = 0;
};

}  // namespace BonusFixtures
