#pragma once
// The stage harness with the process-wide particle system and the particle templates
// (without pictures), as the loaded game has them, so that the stage's effects start
// emitters that can be looked at.
#include <gtest/gtest.h>

#include <vector>

#include "GameHarness.h"
#include "StageFixtures.h"
#include "game/core/ImageBank.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleTypes.h"

namespace LumoTest {

class ItemsHarness : public StageHarness {
protected:
    void SetUp() override
    {
        StageHarness::SetUp();
        Lumo::CEngineImageBase empty(nullptr, nullptr);
        Lumo::CreateParticleTypes(empty);
        delete Lumo::gParticleSystem;
        Lumo::gParticleSystem = new Lumo::cParticleSystem(2500, 120);
    }
    void TearDown() override
    {
        StageHarness::TearDown();
        delete Lumo::gParticleSystem;
        Lumo::gParticleSystem = nullptr;
        Lumo::FreeParticleTypes();
    }

    // The straight level (chapter 2, level 1) offering the bonus kinds, started with the
    // start delay run out.
    void StartOffering(const std::vector<int>& kinds, Lumo::LevelData level = StageFixtures::StraightLevel())
    {
        for (int k : kinds)
            level.header.bonusFlags[static_cast<size_t>(k)] = 1;
        UseProfile(1, 0);
        WriteLevel(2, 1, level);
        ASSERT_TRUE(StartStage());
        SkipStartDelay();
    }

    // The systems the effects start emitters in: the process-wide one and the stage's.
    std::vector<Lumo::cParticleSystem*> Systems() const
    {
        std::vector<Lumo::cParticleSystem*> systems{Lumo::gParticleSystem};
        if (stage)
            systems.push_back(&stage->stageParticles);
        return systems;
    }
    // The alive emitters of either system started with a template slot.
    std::vector<Lumo::cEmitter*> Emitters(int slot) const
    {
        std::vector<Lumo::cEmitter*> found;
        for (Lumo::cParticleSystem* system : Systems())
            for (Lumo::cEmitter& e : system->emitters)
                if (e.alive && e.types[0] == Lumo::gParticleTypes[static_cast<size_t>(slot)])
                    found.push_back(&e);
        return found;
    }
    void KillEmitters()
    {
        for (Lumo::cParticleSystem* system : Systems())
            for (Lumo::cEmitter& e : system->emitters)
                e.alive = 0;
    }

    // A flying item in the first free slot.
    Lumo::FlyingItem& PutItem(int kind, float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        for (Lumo::FlyingItem& item : stage->flyingItems)
            if (item.state == Lumo::kItemFree) {
                item = Lumo::FlyingItem();
                item.kind = kind;
                item.state = Lumo::kItemFlying;
                item.x = x;
                item.y = y;
                item.vx = vx;
                item.vy = vy;
                item.alpha = 255;
                item.frameWidth = 20;
                item.frameHeight = 20;
                return item;
            }
        ADD_FAILURE() << "no free item slot";
        return stage->flyingItems[0];
    }
    int BusyItems() const
    {
        int n = 0;
        for (const Lumo::FlyingItem& item : stage->flyingItems)
            n += item.state != Lumo::kItemFree ? 1 : 0;
        return n;
    }
};

}  // namespace LumoTest
