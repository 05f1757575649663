#pragma once
// The help page's panes: where its three demonstrations play (the page's code moves a
// row of birds at the top right, a driving gun at the top left and a catching gun at
// the bottom right), shared by the art that paints them and the validator that holds
// the demonstrations and texts to them.
namespace Builder::HelpPage {

struct Pane {
    int x, y, w, h;
};

// The row's pane holds its birds, the shot rising from 100 below them and the bird it
// knocks out falling away.
inline constexpr Pane kRowPane = {400, 28, 374, 176};
inline constexpr Pane kGunPane = {38, 30, 330, 166};
// The catching gun follows its prize to x 759 and reaches past it by half its width,
// so this pane runs out to the page's right edge.
inline constexpr Pane kCatchPane = {424, 252, 374, 236};

}  // namespace Builder::HelpPage
