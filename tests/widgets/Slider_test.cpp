/*
 * Presses, drags and releases a slider and a checkbox through the widget manager and compares the
 * values they keep with those they report. The fixture's slider starts at 0 with 90 pixels of
 * thumb travel, and tests that need another size resize it first. Track presses, thumb drags and
 * releases report at different moments, so the log is read between those steps. Painting is
 * checked by recorded blits and a golden picture.
 */
#include "widgets/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestKit.h"
#include "widgets/Checkbox.h"

namespace Lumo {
namespace {

using ToolkitTesting::BlitRecorder;
using ToolkitTesting::Canvas;
using ToolkitTesting::ToolkitFixture;

class ValueLog : public SliderListener, public CheckboxListener {
public:
    void OnSliderChange(int id, double value) override { slider.push_back(value); }
    void OnCheckboxChange(int id, bool checked) override { boxes.push_back(checked); }
    std::vector<double> slider;
    std::vector<bool> boxes;
};

// A 100 x 10 slider at (50, 50) with a 10 x 10 thumb.
class SliderTest : public ToolkitFixture {
protected:
    // Runs after the members below are built, so the slider is complete when the manager gets it.
    SliderTest() { Add(&slider, Rect(50, 50, 100, 10)); }
    ValueLog values;
    Canvas thumb{10, 10, 0xFFFFFFFF};
    Canvas track{12, 6, 0xFF808080};
    Slider slider{&track, &thumb, 4, &values};
};

TEST_F(SliderTest, APressOnTheTrackJumpsAndReportsAtTheRelease)
{
    // The thumb covers x 50 to 60, so 110 is bare track. The press sets 60 / 100 at once, but the
    // listener hears of it at the release.
    MoveTo(50 + 60, 55);
    Press(110, 55);
    EXPECT_DOUBLE_EQ(slider.value, 0.6);  // x / width, not centred under the mouse
    EXPECT_TRUE(values.slider.empty());
    EXPECT_FALSE(slider.dragging);
    Release(110, 55);
    EXPECT_EQ(values.slider, std::vector<double>{0.6});
    EXPECT_EQ(app.cursorKind, 0);  // the release puts the arrow back
}

TEST_F(SliderTest, DraggingTheThumbClampsAndReportsOnlyChanges)
{
    MoveTo(53, 55);
    EXPECT_EQ(app.cursorKind, 2);
    Press(53, 55);  // grabbed 3 pixels into the thumb
    EXPECT_TRUE(slider.dragging);
    // The grab offset of 3 is kept, so the thumb moves by 45 of its 100 - 10 = 90 pixels of
    // travel: 0.5.
    manager->HandleMouseDrag(53 + 45, 55);
    EXPECT_DOUBLE_EQ(slider.value, 0.5);
    manager->HandleMouseDrag(400, 55);   // past the end
    manager->HandleMouseDrag(500, 55);   // still 1: nothing to report
    manager->HandleMouseDrag(-100, 55);  // past the start
    manager->HandleMouseDrag(-50, 55);
    EXPECT_EQ(values.slider, (std::vector<double>{0.5, 1.0, 0.0}));
    Release(0, 55);
    EXPECT_EQ(values.slider.back(), 0.0);  // the release always reports
    EXPECT_EQ(app.cursorKind, 0);
}

TEST_F(SliderTest, SetValueClampsWithoutTellingTheListener)
{
    slider.SetValue(1.5);
    EXPECT_DOUBLE_EQ(slider.value, 1.0);
    slider.SetValue(-2);
    EXPECT_DOUBLE_EQ(slider.value, 0.0);
    EXPECT_TRUE(values.slider.empty());
}

// Thumb and slider are both 10 wide, so the travel a drag divides by is 0; the value must stay 0
// and not become NaN or infinite. The ASSERT keeps the loop from passing on an empty log.
TEST_F(SliderTest, AThumbAsWideAsTheSliderNeverDividesByZero)
{
    slider.Resize(50, 50, 10, 10);
    MoveTo(52, 55);
    Press(52, 55);
    manager->HandleMouseDrag(70, 55);
    Release(70, 55);
    ASSERT_FALSE(values.slider.empty());
    for (double v : values.slider)
        EXPECT_DOUBLE_EQ(v, 0.0);
}

TEST_F(SliderTest, VerticalSliderUsesTheHeight)
{
    slider.horizontal = false;
    slider.Resize(50, 20, 10, 110);
    // A track press divides by the full height, 55 / 110 = 0.5. The thumb is placed by its travel,
    // 0.5 * (110 - 10) = 50, which is why the next press at 52 grabs it.
    Press(55, 20 + 55);
    EXPECT_DOUBLE_EQ(slider.value, 0.5);
    Release(55, 75);
    Press(55, 20 + 50 + 2);  // on the thumb, which now starts at 50
    manager->HandleMouseDrag(55, 20 + 2);
    EXPECT_DOUBLE_EQ(slider.value, 0.0);
    Release(55, 22);
}

TEST_F(SliderTest, OpaqueWhiteTintDoesNotTint)
{
    slider.useTint = true;
    BlitRecorder screen(200, 150);
    Graphics g(&screen);
    // An odd colour left in the Graphics beforehand, to show that the slider does not pick it up
    // for its blits.
    g.SetColor(Color(1, 2, 3, 4));
    slider.Draw(&g);
    ASSERT_FALSE(screen.blits.empty());
    for (const auto& b : screen.blits)
        EXPECT_FALSE(b.color.Differs(Color::White));
    slider.tintColor = Color(255, 0, 0, 128);
    screen.blits.clear();
    slider.Draw(&g);
    for (const auto& b : screen.blits)
        EXPECT_FALSE(b.color.Differs(Color(255, 0, 0, 128)));
    EXPECT_FALSE(g.GetTintImages());
}

TEST_F(SliderTest, CheckboxTogglesOnEveryPress)
{
    Checkbox& box = *Make<Checkbox>(nullptr, nullptr, 9, &values);
    Add(&box, Rect(10, 10, 12, 12));
    Click(15, 15);
    Click(15, 15, ClickCode::Right);
    MoveTo(15, 15);
    Press(15, 15, ClickCode::Left);
    Release(15, 15, ClickCode::Left);
    Press(15, 15, ClickCode::LeftDouble);  // the second press of a double click
    Release(15, 15, ClickCode::LeftDouble);
    EXPECT_EQ(values.boxes, (std::vector<bool>{true, false, true, false}));
    // The second argument decides whether the listener is told: with false the state changes but
    // the count stays at 4.
    box.SetChecked(true, false);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(values.boxes.size(), 4u);
    box.SetChecked(false, true);
    EXPECT_EQ(values.boxes.back(), false);
    EXPECT_EQ(values.boxes.size(), 5u);
}

// Plain check boxes (unchecked, checked), sheet looks, and horizontal and vertical
// sliders with caps, repeated middles and thumbs.
TEST_F(SliderTest, GoldenLooks)
{
    Checkbox& plain = *Make<Checkbox>(nullptr, nullptr, 1, nullptr);
    Checkbox& plainChecked = *Make<Checkbox>(nullptr, nullptr, 2, nullptr);
    plainChecked.SetChecked(true, false);
    Canvas sheet(20, 10, 0xFF00C000);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            sheet.bits[y * 20 + x] = 0xFFC00000;
    Checkbox& sheetBox = *Make<Checkbox>(&sheet, nullptr, 3, nullptr);
    sheetBox.uncheckedRect = Rect(0, 0, 10, 10);
    sheetBox.checkedRect = Rect(10, 0, 10, 10);
    sheetBox.SetChecked(true, false);
    Add(&plain, Rect(4, 4, 11, 11));
    Add(&plainChecked, Rect(20, 4, 11, 11));
    Add(&sheetBox, Rect(36, 4, 10, 10));

    // Track parts 4 x 6: start cap red, middle grey with a dark stripe, end cap blue.
    Canvas parts(12, 6, 0xFF909090);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 4; ++x)
            parts.bits[y * 12 + x] = 0xFFD02020;
        // The stripe is off the centre of the middle part, so its repeats and their direction can
        // be seen in the picture.
        parts.bits[y * 12 + 6] = 0xFF404040;
        for (int x = 8; x < 12; ++x)
            parts.bits[y * 12 + x] = 0xFF2020D0;
    }
    Canvas knob(5, 10, 0xFFF0F000);
    slider.trackImage = &parts;
    slider.thumbImage = &knob;
    // Between the two 4-pixel caps 22 pixels remain, not a multiple of the 4-pixel middle, so the
    // picture also fixes how the last repeat ends. The vertical slider does the same with 25 - 8 =
    // 17.
    slider.Resize(4, 20, 30, 10);
    slider.SetValue(0.5);
    Canvas vparts(6, 12, 0xFF909090);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x)
            vparts.bits[y * 6 + x] = y < 4 ? 0xFFD02020 : (y >= 8 ? 0xFF2020D0 : (y == 6 ? 0xFF404040 : 0xFF909090));
    Canvas vknob(10, 4, 0xFF00F0F0);
    Slider& vertical = *Make<Slider>(&vparts, &vknob, 5, nullptr);
    vertical.horizontal = false;
    vertical.SetValue(1.0);
    Add(&vertical, Rect(40, 20, 6, 25));

    Canvas canvas(50, 48, 0xFF202020);
    DrawAll(canvas);
    EXPECT_TRUE(LumoTest::MatchesGolden("widgets/checkboxes_sliders", canvas.bits, canvas.width, canvas.height));
}

}  // namespace
}  // namespace Lumo
