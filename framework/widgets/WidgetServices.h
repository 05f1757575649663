#pragma once
// What the widgets ask of their host: the host itself, the cursor and the default
// system font of the toolkit.
namespace Lumo {

class Font;
class WidgetContainer;
class WidgetHost;

namespace WidgetCharset {
constexpr int Ansi = 0;
constexpr int Default = 1;
}  // namespace WidgetCharset

// The host of the widget's manager, else the process-wide one (may be null).
WidgetHost* WidgetHostOf(const WidgetContainer* widget);

// Sets the host's cursor kind (0 arrow, 1 hand, 2 drag, 3 text).
void SetWidgetCursor(const WidgetContainer* widget, int kind);

// A new system font of the toolkit's face in the given size and character set.
Font* MakeWidgetFont(WidgetHost* host, int pointSize, int charset);

}  // namespace Lumo
