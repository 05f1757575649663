#pragma once
// The sound effects and fonts of the manifest, bound once after their groups have
// loaded to one global each, named as the id: code plays SOUND_SHOT or draws with
// FONT_GENERAL directly, and a missing id is found at start, not in a level.
#include <cstdint>

namespace Lumo {

class Font;
class ResourceManager;

// In binding order.
#define LUMO_GAME_SOUNDS(X)                                                                                            \
    X(SOUND_BACK_TR)                                                                                                   \
    X(SOUND_BLACK_KAPUT)                                                                                               \
    X(SOUND_BOMB) X(SOUND_BOMB_TR) X(SOUND_BONUS_BAR_FULL) X(SOUND_BONUS_ELEM) X(SOUND_BROTHERS) X(SOUND_BROTHERS_TR)  \
        X(SOUND_BRULIK) X(SOUND_BRULIK_1) X(SOUND_BRULIK_2) X(SOUND_BULK) X(SOUND_BUTTON) X(SOUND_CBOMB)               \
            X(SOUND_CBOMB1) X(SOUND_CBOMB2) X(SOUND_CBOMB_TR) X(SOUND_CICI) X(SOUND_DAGGER) X(SOUND_DAGGER_SHOT)       \
                X(SOUND_DAGGER_TR) X(SOUND_DEFEAT) X(SOUND_ELEM_BONUS) X(SOUND_FENIX) X(SOUND_FENIX_TR)                \
                    X(SOUND_FIREWORK) X(SOUND_FLUSH) X(SOUND_FLUSH_TR) X(SOUND_FULL_BAR) X(SOUND_GUIDE_TR)             \
                        X(SOUND_INDIAN) X(SOUND_INDIAN_TR) X(SOUND_LETTERHIT) X(SOUND_LIVE_ADD) X(SOUND_NON_SL)        \
                            X(SOUND_OUT_SCREEN) X(SOUND_PAUSE_TR) X(SOUND_PRIG_SKOK) X(SOUND_PROPAST) X(SOUND_RAINBOW) \
                                X(SOUND_RAINBOW_TR) X(SOUND_ROCKET_TR) X(SOUND_ROCK_SHOT) X(SOUND_SABRE_1)             \
                                    X(SOUND_SABRE_2) X(SOUND_SHOT) X(SOUND_SL0_0) X(SOUND_SL0_1) X(SOUND_SL0_2)        \
                                        X(SOUND_SL1) X(SOUND_SL2) X(SOUND_SL3) X(SOUND_SL4) X(SOUND_SLOW_TR)           \
                                            X(SOUND_SPEED_SHOT) X(SOUND_START) X(SOUND_SWAP) X(SOUND_TROFI)            \
                                                X(SOUND_USPECH) X(SOUND_VILET_NEW) X(SOUND_WARNING) X(SOUND_WIN)

#define LUMO_GAME_FONTS(X)                                                                                             \
    X(FONT_GENERAL)                                                                                                    \
    X(FONT_GENERAL_BLACK)                                                                                              \
    X(FONT_MINI_SCORE) X(FONT_NUMBER_SMALL) X(FONT_STAGE) X(FONT_STAGE_NAME) X(FONT_STAT_SCORES_BIG) X(FONT_STAT_TEXT) \
        X(FONT_STAT_WHITE) X(FONT_STAT_YELOW) X(FONT_TUTORIAL)

#define LUMO_DECLARE_SOUND(id) extern int32_t id;
#define LUMO_DECLARE_FONT(id) extern Font* id;
LUMO_GAME_SOUNDS(LUMO_DECLARE_SOUND)
LUMO_GAME_FONTS(LUMO_DECLARE_FONT)
#undef LUMO_DECLARE_SOUND
#undef LUMO_DECLARE_FONT

// The ids in binding order (62 sounds, 11 fonts).
extern const char* const kGameSoundIds[];
extern const int kGameSoundCount;
extern const char* const kGameFontIds[];
extern const int kGameFontCount;

// Each walks its list in order and stops at the first id the manager lacks (false;
// the manager's error text names it). Globals bound before it keep their values.
bool BindGameFonts(ResourceManager* manager);
bool BindGameSounds(ResourceManager* manager);
// Sets every font global back to null, for when the fonts are freed.
void UnbindGameFonts();

}  // namespace Lumo
