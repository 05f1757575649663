#pragma once

#include <cstdint>

namespace Lumo {

// Bits that decide how the tree walks treat a widget.
namespace WidgetFlag {
constexpr int32_t Update = 1;                                      // Update and UpdateFraction run
constexpr int32_t InvalidateEveryUpdate = 2;                       // the widget redraws after every update
constexpr int32_t Draw = 4;                                        // Draw runs in the draw pass
constexpr int32_t Clip = 8;                                        // drawing is clipped to the widget
constexpr int32_t Mouse = 16;                                      // the widget and its subtree take part in hit tests
constexpr int32_t Focus = 32;                                      // may keep the focus under a modal layer
constexpr int32_t Default = Update | Draw | Clip | Mouse | Focus;  // 61
constexpr int32_t ModalDefaultRemove = Mouse | Focus;              // 48
}  // namespace WidgetFlag

// Passed down the walks by reference. `flags` holds for widgets at or in front of the
// modal widget, `flagsBelowModal` for those behind it; once the walk has met the modal
// widget `pastModal` stays set for the rest of the pass.
struct WidgetFlagMasks {
    int32_t flags = 0;
    int32_t flagsBelowModal = 0;
    bool pastModal = true;

    int32_t Effective() const { return pastModal ? flags : flagsBelowModal; }
};

constexpr int32_t ApplyFlagMasks(int32_t flags, int32_t addMask, int32_t removeMask)
{
    return (flags | addMask) & ~removeMask;
}

}  // namespace Lumo
