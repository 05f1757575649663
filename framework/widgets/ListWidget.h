#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Color.h"
#include "widgets/Listeners.h"
#include "widgets/Widget.h"

namespace Lumo {

class Font;
class Image;
class ScrollbarWidget;

// A column of text rows with hover and selection highlights. Columns linked through
// prevList and nextList form one table: they scroll, hover, select, sort and grow
// together, and are expected to hold the same number of rows. The selection follows its
// row when rows are inserted, removed or re-sorted; the hovered row is the one under the
// mouse.
class ListWidget : public Widget, public ScrollListener {
public:
    ListWidget(int id, Font* font, Image* hoverImage, Image* selectImage, ListListener* listener);
    ~ListWidget() override;

    void OnDetach(WidgetManager* m) override;
    void Draw(Graphics* g) override;
    void OnZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int x, int y, int button, int clickCount) override;
    void OnMouseWheel(int delta) override;

    virtual std::string SortKeyOfRow(int i);
    virtual void SortRows(bool ascending);
    virtual std::string GetRow(int i);
    virtual int AddRow(const std::string& text, bool sorted);
    virtual void SetRow(int i, const std::string& text);
    virtual int RowCount();
    virtual int FindRow(const std::string& text);
    virtual void SetRowColorByText(const std::string& text, const Color& color);
    virtual void SetRowColor(int i, const Color& color);
    virtual void RemoveRow(int i);
    virtual void ClearRows();
    virtual int PreferredWidth();
    virtual int PreferredHeight();
    virtual void SelectRow(int i);

    void OnScroll(int scrollId, double v) override;

    // Stores the hovered row and tells the listener when it changed.
    void HoverRow(int row);
    // The leftmost list of the linked table.
    ListWidget* FirstList();
    // Row height in pixels: rowHeight, or the font's height while it is -1.
    int RowHeight() const;

    int32_t id;
    Font* font;                            // not owned
    ScrollbarWidget* scrollbar = nullptr;  // not owned
    int32_t justification = 0;             // 0 left, 1 centred, else right
    std::vector<std::string> rows;
    std::vector<Color> rowColors;
    double scrollPosition = 0;
    double pageRows = 0;
    int32_t hoverRow = -1;
    int32_t selectedRow = -1;
    ListListener* listener;  // may be null
    ListWidget* prevList = nullptr;
    ListWidget* nextList = nullptr;
    bool nextKeyFirst = false;
    bool drawFrame = true;
    int32_t sortKeyWidth = 0;
    int32_t rowHeight = -1;
    Image* hoverImage;   // not owned
    Image* selectImage;  // not owned
    Color tintColor{255, 255, 255, 255};
    bool tintImages = false;
    bool hoverShowsSelectImage = false;
    bool handCursorOverRows = true;

private:
    // Keeps a row index on its row after row `at` was inserted (+1) or removed (-1); -1
    // when that row itself was removed.
    static int32_t ShiftRow(int32_t row, int at, int change);
    void InsertRowAt(int at, const std::string& text);
};

}  // namespace Lumo
