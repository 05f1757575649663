/*
 * Expands the two id lists of the header into globals, name tables and bind functions, so one list
 * entry yields a variable, its string and its lookup, all in the same order.
 */
#include "game/app/GameBindings.h"

#include "app/ResourceManager.h"

namespace Lumo {

// -1 marks a sound that is not bound, as null does for a font.
#define LUMO_DEFINE_SOUND(id) int32_t id = -1;
#define LUMO_DEFINE_FONT(id) Font* id = nullptr;
LUMO_GAME_SOUNDS(LUMO_DEFINE_SOUND)
LUMO_GAME_FONTS(LUMO_DEFINE_FONT)
#undef LUMO_DEFINE_SOUND
#undef LUMO_DEFINE_FONT

#define LUMO_NAME(id) #id,
const char* const kGameSoundIds[] = {LUMO_GAME_SOUNDS(LUMO_NAME)};
const char* const kGameFontIds[] = {LUMO_GAME_FONTS(LUMO_NAME)};
#undef LUMO_NAME
const int kGameSoundCount = static_cast<int>(sizeof kGameSoundIds / sizeof kGameSoundIds[0]);
const int kGameFontCount = static_cast<int>(sizeof kGameFontIds / sizeof kGameFontIds[0]);

bool BindGameFonts(ResourceManager* manager)
{
    try {
// #id makes the lookup string from the global's own name, so renaming an entry also changes which
// resource is asked for.
#define LUMO_BIND_FONT(id) id = manager->RequireFont(#id);
        LUMO_GAME_FONTS(LUMO_BIND_FONT)
#undef LUMO_BIND_FONT
    } catch (const ResourceManagerException&) {
        return false;
    }
    return true;
}

void UnbindGameFonts()
{
#define LUMO_UNBIND_FONT(id) id = nullptr;
    LUMO_GAME_FONTS(LUMO_UNBIND_FONT)
#undef LUMO_UNBIND_FONT
}

bool BindGameSounds(ResourceManager* manager)
{
    try {
#define LUMO_BIND_SOUND(id) id = manager->RequireSound(#id);
        LUMO_GAME_SOUNDS(LUMO_BIND_SOUND)
#undef LUMO_BIND_SOUND
    } catch (const ResourceManagerException&) {
        return false;
    }
    return true;
}

}  // namespace Lumo
