/*
 * Turns widget callbacks and image blits into text, so a test can compare a whole sequence of
 * calls with one string. RecWidget and BlitLogImage append to an EventLog in the order they are
 * called, and the test then takes the joined text, which also empties the log for its next step.
 * Both hold the log by reference, so it must outlive them. BlankImage logs nothing and just gives
 * a Graphics a target with a known size.
 */
#pragma once
// A recording widget and a fixed-size destination image for the widget tests. Every
// hook the manager or the walks call is written to a shared log as one short line.

#include <functional>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace Lumo::WidgetTesting {

struct EventLog {
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The lines so far, joined by "; ", and a fresh log.
    std::string Take()
    {
        std::string out;
        for (const std::string& line : lines) {
            // The separator goes in front of a line once there is text before it: lines a and b
            // give "a; b", and an empty log gives an empty string.
            if (!out.empty())
                out += "; ";
            out += line;
        }
        // Without this the next Take would report the same events again.
        lines.clear();
        return out;
    }
};

inline std::string RectText(const Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

class RecWidget : public Widget {
public:
    // The bounds and z order are written straight to the fields, so building a widget adds no line
    // such as "zorder" to the log.
    RecWidget(EventLog& log, std::string name, Rect bounds = Rect(), int32_t z = 0) : log_(log), name_(std::move(name))
    {
        x = bounds.x;
        y = bounds.y;
        width = bounds.width;
        height = bounds.height;
        zOrder = z;
    }

    const std::string& Name() const { return name_; }

    // Runs during Update (after the count), for changes made mid-walk.
    std::function<void()> onUpdate;
    // Runs during Draw, for top draws queued mid-pass.
    std::function<void(Graphics*)> onDraw;
    bool logMoves = false;

    // The base runs first and the line is logged before the callback, so whatever onUpdate
    // triggers appears after this widget's own "update" line.
    void Update() override
    {
        Widget::Update();
        log_.Add("update " + name_);
        if (onUpdate)
            onUpdate();
    }
    // to_string writes six decimals, so 0.5 becomes "0.500000" and is cut, not rounded, to "0.50".
    void UpdateFraction(float f) override { log_.Add("fraction " + name_ + " " + std::to_string(f).substr(0, 4)); }
    void Draw(Graphics* g) override
    {
        // The casts drop any fractional part of the translation, which keeps the expected strings
        // to whole pixels.
        log_.Add("draw " + name_ + " at " + std::to_string(static_cast<int>(g->translateX)) + "," +
                 std::to_string(static_cast<int>(g->translateY)) + " clip " + RectText(g->clip));
        if (onDraw)
            onDraw(g);
    }
    void DrawTopAt(Graphics* g, int priority) override
    {
        log_.Add("top " + name_ + " " + std::to_string(priority) + " at " +
                 std::to_string(static_cast<int>(g->translateX)) + "," +
                 std::to_string(static_cast<int>(g->translateY)));
    }
    void OnZOrderChanged() override { log_.Add("zorder " + name_); }
    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        log_.Add("focus+ " + name_);
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        log_.Add("focus- " + name_);
    }
    void OnChar(char ch) override { log_.Add("char " + name_ + " " + std::to_string(static_cast<int>(ch))); }
    void OnKeyDown(int key) override
    {
        log_.Add("keydown " + name_ + " " + std::to_string(key));
        Widget::OnKeyDown(key);
    }
    void OnKeyUp(int key) override { log_.Add("keyup " + name_ + " " + std::to_string(key)); }
    void OnMouseEnter() override { log_.Add("enter " + name_); }
    void OnMouseLeave() override { log_.Add("leave " + name_); }
    void OnMouseMove(int px, int py) override
    {
        // Moves are left out unless a test asks for them, so that they do not crowd the other
        // expected lines.
        if (logMoves)
            log_.Add("move " + name_ + " " + std::to_string(px) + "," + std::to_string(py));
    }
    void OnMouseDown(int px, int py, int code) override
    {
        log_.Add("down " + name_ + " " + std::to_string(px) + "," + std::to_string(py) + " " + std::to_string(code));
        // The base turns the code into an OnMouseButtonDown call, so a "button" line can follow
        // the "down" line logged above.
        Widget::OnMouseDown(px, py, code);
    }
    void OnMouseUp(int px, int py, int code) override
    {
        log_.Add("up " + name_ + " " + std::to_string(px) + "," + std::to_string(py) + " " + std::to_string(code));
        Widget::OnMouseUp(px, py, code);
    }
    void OnMouseButtonDown(int px, int py, int button, int clicks) override
    {
        log_.Add("button " + name_ + " " + std::to_string(button) + "x" + std::to_string(clicks));
    }
    void OnMouseDrag(int px, int py) override
    {
        log_.Add("drag " + name_ + " " + std::to_string(px) + "," + std::to_string(py));
    }
    void OnMouseWheel(int delta) override { log_.Add("wheel " + name_ + " " + std::to_string(delta)); }
    // The point is ignored: the widget is hit everywhere or nowhere, as hitAnywhere says.
    bool IsHitAt(int px, int py) override { return hitAnywhere; }
    void SetHandCursor(bool on) override
    {
        // The flag is logged as 1 or 0.
        log_.Add("hand " + name_ + " " + std::to_string(on));
        Widget::SetHandCursor(on);
    }

    bool hitAnywhere = true;

private:
    EventLog& log_;
    std::string name_;
};

// A plain destination of the given size; the base image draws nothing.
class BlankImage : public Image {
public:
    BlankImage(int w, int h)
    {
        width = w;
        height = h;
    }
};

// An image that records the blits made into it.
class BlitLogImage : public Image {
public:
    BlitLogImage(EventLog& log, int w, int h) : log_(log)
    {
        width = w;
        height = h;
    }
    // Records the position and source cell but copies no pixels; the source image, colour and mode
    // do not appear in the line.
    void Blit(Image* source, int bx, int by, const Rect& sourceRect, const Color&, DrawMode) override
    {
        log_.Add("blit " + std::to_string(bx) + "," + std::to_string(by) + " from " + RectText(sourceRect));
    }

private:
    EventLog& log_;
};

}  // namespace Lumo::WidgetTesting
