#pragma once
// The stage's images, taken by name from the common bank once it has loaded, in a
// fixed order. A name the bank lacks leaves its reference null (and is logged).
#include <functional>

namespace Lumo {

class CEngineImageBase;
class MemoryImage;

inline constexpr int kStageBirdColours = 7;

// The single images, in the order they are taken (rows 1, 2, then 7 and 8).
#define LUMO_STAGE_IMAGES_FIRST(X)                                                                \
    X(back, "back")                                                                               \
    X(continueImg, "continue_img")                                                                \
    X(bonusGrFlag, "bonus_gr_flag") X(bonusGrFull, "bonus_gr_full") X(bonusGrEye, "bonus_gr_eye") \
        X(bonusGr, "bonus_gr")
#define LUMO_STAGE_IMAGES_LAST(X)                                                                                      \
    X(goldDust, "gold_dust")                                                                                           \
    X(palm1, "palm1")                                                                                                  \
    X(palm2, "palm2") X(coin, "coin") X(diamondSm, "diamond_sm") X(diamondMd, "diamond_md") X(diamondBg, "diamond_bg") \
        X(sparkSleif, "spark_sleif") X(glow, "glow") X(splashSmall, "splash_small") X(splashBig, "splash_big")         \
            X(patelSm, "patel_sm") X(patelBg, "patel_bg") X(mainBonus, "main_bonus") X(bombLast, "bomb_last")          \
                X(glowBonus, "glow_bonus") X(gradMultipl, "grad_multipl") X(hint, "hint") X(warning, "warning")        \
                    X(doors, "doors") X(lightning, "lightning") X(darkSpot, "dark_spot") X(glowSpot, "glow_spot")      \
                        X(rainbowRays, "rainbow_rays") X(waterTex, "water_tex") X(fireworkSpark, "firework_spark")     \
                            X(glowSpot2, "glow_spot") X(markGlow, "mark_glow") X(startSkull, "start_skull")            \
                                X(startSword1, "start_sword1") X(startSword2, "start_sword2") X(gunSh, "gun_sh")

// Per bird colour 0..6, in the order they are taken for each colour.
#define LUMO_STAGE_IMAGES_PER_COLOUR(X)                                                                               \
    X(birdF, "bird", "_f")                                                                                            \
    X(smBds, "sm_bds_", "")                                                                                           \
    X(birdYawn, "bird", "_yawn") X(birdHappM, "bird", "_happ_m") X(birdJoy, "bird", "_joy")                           \
        X(birdJump, "bird", "_jump") X(birdW, "bird", "_w") X(birdFw, "bird", "_fw") X(birdInFw, "bird", "_in_fw")    \
            X(birdBw, "bird", "_bw") X(birdInBw, "bird", "_in_bw") X(birdS, "bird", "_s") X(birdInS, "bird", "_in_s") \
                X(gunBasis, "gun_basis", "") X(gunUp, "gun_up", "")

struct StageImages {
#define LUMO_FIELD(field, name) MemoryImage* field = nullptr;
#define LUMO_COLOUR_FIELD(field, prefix, suffix) MemoryImage* field[kStageBirdColours + 1] = {};
    LUMO_STAGE_IMAGES_FIRST(LUMO_FIELD)
    LUMO_STAGE_IMAGES_PER_COLOUR(LUMO_COLOUR_FIELD)
    MemoryImage* cursor[13] = {};
    MemoryImage* birdBonus[17] = {};
    MemoryImage* arrow = nullptr;
    LUMO_STAGE_IMAGES_LAST(LUMO_FIELD)
#undef LUMO_FIELD
#undef LUMO_COLOUR_FIELD
};

// Filled by the loading thread; every reference is into the common bank.
extern StageImages gStageImageRefs;

// Takes every reference from the bank; `halfway` runs after "arrow" (the loading
// progress step). Returns the number of names the bank lacked.
int TakeStageImages(const CEngineImageBase& bank, const std::function<void()>& halfway = {});

// Every name taken, in order (with repeats), for checks of a data set.
void ListStageImageNames(void (*visit)(const char* name, void* context), void* context);

}  // namespace Lumo
