#pragma once
// The credits page over the options or the in-game menu: three logos, five blocks of
// text and "ok", which leads back to the dialog below.
#include "game/menus/GameDialog.h"

namespace Lumo {

class CEngineImageBase;

class CDialogCredits : public CGameDialog {
public:
    // The five blocks in drawing order; the first in the title font, the rest in the
    // text font.
    static constexpr const char* kBlocks[5] = {"devel_by", "music_by", "devel_on", "sound_by", "copyright"};
    static constexpr const char* kLogos[3] = {"mirv_logo", "talus_logo", "horn"};

    CDialogCredits(const char* title, const char* section, GameApp* app);
    ~CDialogCredits() override;

    void Draw(Graphics* g) override;

    CEngineImageBase* ownBank = nullptr;
    MemoryImage* logos[3] = {};
    Rect logoRects[3];
    Rect blockRects[5];

protected:
    void MakeControls() override;
};

// Opens the credits centred under the name-entry id (replacing what is held there).
CDialogCredits* OpenCredits(GameApp* app);

}  // namespace Lumo
