#include "game/app/StageImages.h"

#include <string>

#include "core/Debug.h"
#include "game/core/ImageBank.h"

namespace Lumo {

StageImages gStageImageRefs;

namespace {

// Walks the names in the order they are taken, handing each to `take` with the slot
// it fills (null for a name only listed).
template <typename Take>
void WalkStageImages(StageImages* refs, Take&& take, const std::function<void()>& halfway)
{
    auto slot = [&](MemoryImage* StageImages::*field) { return refs ? &(refs->*field) : nullptr; };
#define LUMO_TAKE(field, name) take(name, slot(&StageImages::field));
    LUMO_STAGE_IMAGES_FIRST(LUMO_TAKE)
    for (int n = 0; n < kStageBirdColours; ++n) {
#define LUMO_TAKE_COLOUR(field, prefix, suffix) \
    take(std::string(prefix) + std::to_string(n) + (suffix), refs ? &refs->field[n] : nullptr);
        LUMO_STAGE_IMAGES_PER_COLOUR(LUMO_TAKE_COLOUR)
#undef LUMO_TAKE_COLOUR
    }
    take("gun_basis7", refs ? &refs->gunBasis[7] : nullptr);
    take("gun_up7", refs ? &refs->gunUp[7] : nullptr);
    for (int i = 0; i < 13; ++i)
        take("cursor" + std::to_string(i), refs ? &refs->cursor[i] : nullptr);
    for (int i = 0; i < 17; ++i)
        take("bird_bonus" + std::to_string(i), refs ? &refs->birdBonus[i] : nullptr);
    take("arrow", slot(&StageImages::arrow));
    if (halfway)
        halfway();
    LUMO_STAGE_IMAGES_LAST(LUMO_TAKE)
#undef LUMO_TAKE
}

}  // namespace

int TakeStageImages(const CEngineImageBase& bank, const std::function<void()>& halfway)
{
    // The per-colour tables start empty, so a colour the bank lacks is null.
    gStageImageRefs = StageImages{};
    int missing = 0;
    WalkStageImages(
        &gStageImageRefs,
        [&](const std::string& name, MemoryImage** slot) {
            *slot = bank.FindImage(name);
            if (*slot == nullptr) {
                ++missing;
                DebugPrintf("stage image missing: %s\n", name.c_str());
            }
        },
        halfway);
    return missing;
}

void ListStageImageNames(void (*visit)(const char* name, void* context), void* context)
{
    WalkStageImages(
        nullptr, [&](const std::string& name, MemoryImage**) { visit(name.c_str(), context); }, nullptr);
}

}  // namespace Lumo
