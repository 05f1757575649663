/*
 * Shows rows of text and keeps several lists linked through prevList and nextList working as the
 * columns of one table. Adding, removing, sorting, selecting and hovering start from FirstList and
 * walk the chain, so that a row index means the same row in each column. Each list holds its own
 * text, colours, listener and scroll position, while the list that was called updates its own
 * scrollbar. Mouse moves set hoverRow, which clicks then report, and Resize works out pageRows,
 * which Draw uses to choose the rows to paint.
 */
#include "widgets/ListWidget.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetServices.h"

namespace Lumo {

namespace {
constexpr int kListColors[6][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255},
};
constexpr int kFrameColor = 1;
constexpr int kNewRowColor = 2;
constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 1;
constexpr int kWheelRows = 5;
}  // namespace

ListWidget::ListWidget(int id, Font* font, Image* hoverImage, Image* selectImage, ListListener* listener)
    : id(id), font(font), listener(listener), hoverImage(hoverImage), selectImage(selectImage)
{
    SetColorTableRGB(kListColors, 6);
}

ListWidget::~ListWidget() = default;

// Walks back to the leftmost column; the second test ends the walk if the links lead back to this
// list.
ListWidget* ListWidget::FirstList()
{
    ListWidget* list = this;
    while (list->prevList != nullptr && list->prevList != this)
        list = list->prevList;
    return list;
}

// A rowHeight of -1 means the font's height. Without a font the result is 0, so callers that
// divide by it must check first.
int ListWidget::RowHeight() const
{
    if (rowHeight != -1)
        return rowHeight;
    return font != nullptr ? font->Height() : 0;
}

// Keeps a stored index on its row after an insertion or removal at the given place. Row 5 becomes
// 4 when row 3 is removed, -1 when it is removed itself, and 6 when a row is inserted at 5.
// Negative values mean no row and stay as they are.
int32_t ListWidget::ShiftRow(int32_t row, int at, int change)
{
    if (row < 0)
        return row;
    if (change < 0) {
        if (row == at)
            return -1;
        return row > at ? row - 1 : row;
    }
    return row >= at ? row + 1 : row;
}

void ListWidget::SetColor(int index, const Color& color) { Widget::SetColor(index, color); }

std::string ListWidget::GetRow(int i)
{
    if (i < 0 || i >= RowCount())
        return std::string();
    return rows[static_cast<size_t>(i)];
}

void ListWidget::SetRow(int i, const std::string& text)
{
    if (i < 0 || i >= RowCount())
        return;
    rows[static_cast<size_t>(i)] = text;
    Invalidate();
}

int ListWidget::RowCount() { return static_cast<int>(rows.size()); }

int ListWidget::FindRow(const std::string& text)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text)
            return static_cast<int>(i);
    return -1;
}

// This column gets the text and the other columns get "-" as a placeholder, to be filled in with
// SetRow. at must not be negative.
void ListWidget::InsertRowAt(int at, const std::string& text)
{
    const Color color = GetColor(kNewRowColor);
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        // A linked column shorter than this one gets its row at its end.
        const size_t pos = std::min(static_cast<size_t>(at), list->rows.size());
        list->rows.insert(list->rows.begin() + static_cast<std::ptrdiff_t>(pos), list == this ? text : "-");
        // Clamped separately, because the colours may be fewer than the rows.
        const size_t colorPos = std::min(static_cast<size_t>(at), list->rowColors.size());
        list->rowColors.insert(list->rowColors.begin() + static_cast<std::ptrdiff_t>(colorPos), color);
        list->selectedRow = ShiftRow(list->selectedRow, at, 1);
        list->Invalidate();
    }
}

// Sorted insertion expects the rows to be in ascending order already and puts the new one before
// the first greater row, so equal texts keep their order of arrival. Bytes are compared, which
// places "10" before "9".
int ListWidget::AddRow(const std::string& text, bool sorted)
{
    int at = RowCount();
    if (sorted) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (std::strcmp(text.c_str(), rows[i].c_str()) < 0) {
                at = static_cast<int>(i);
                break;
            }
        }
    }
    InsertRowAt(at, text);
    if (scrollbar != nullptr)
        scrollbar->SetMaximum(RowCount());
    return at;
}

void ListWidget::RemoveRow(int i)
{
    if (i < 0)
        return;
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        // Checked per column, since linked columns may differ in length.
        if (static_cast<size_t>(i) < list->rows.size())
            list->rows.erase(list->rows.begin() + i);
        if (static_cast<size_t>(i) < list->rowColors.size())
            list->rowColors.erase(list->rowColors.begin() + i);
        list->selectedRow = ShiftRow(list->selectedRow, i, -1);
        // The hovered row is the one under the mouse, which keeps its index unless the
        // list now ends above it.
        if (list->hoverRow >= static_cast<int32_t>(list->rows.size()))
            list->hoverRow = -1;
        list->Invalidate();
    }
    if (scrollbar != nullptr)
        scrollbar->SetMaximum(RowCount());
}

// hoverRow is reset directly instead of through HoverRow, so listeners hear nothing of it.
void ListWidget::ClearRows()
{
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        list->rows.clear();
        list->rowColors.clear();
        list->hoverRow = -1;
        list->selectedRow = -1;
        list->Invalidate();
    }
    if (scrollbar != nullptr)
        scrollbar->SetMaximum(0);
}

// An index outside this column changes nothing; that also covers the -1 that SetRowColorByText
// passes on for an unknown text.
void ListWidget::SetRowColor(int i, const Color& color)
{
    if (i < 0 || i >= RowCount())
        return;
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        if (static_cast<size_t>(i) < list->rowColors.size())
            list->rowColors[static_cast<size_t>(i)] = color;
        list->Invalidate();
    }
}

void ListWidget::SetRowColorByText(const std::string& text, const Color& color) { SetRowColor(FindRow(text), color); }

// The index is stored unchecked: -1, or one past the end, simply highlights nothing. The listener
// is not told.
void ListWidget::SelectRow(int i)
{
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        list->selectedRow = i;
        list->Invalidate();
    }
}

int ListWidget::PreferredWidth()
{
    int widest = 0;
    if (font != nullptr)
        for (const std::string& row : rows)
            widest = std::max(widest, font->StringWidth(row));
    return widest + 16;
}

// The 8 extra pixels are the 4-pixel margins above and below: ten rows of 20 need 208.
int ListWidget::PreferredHeight() { return RowHeight() * RowCount() + 8; }

// Builds the text that SortRows compares. Left padding with zeros makes numbers sort by value:
// with a sortKeyWidth of 3, "7" becomes "007" and comes before "012". Columns further along the
// chain add their keys behind this one, or in front when nextKeyFirst is set; columns before this
// one have no part in it.
std::string ListWidget::SortKeyOfRow(int i)
{
    std::string key = GetRow(i);
    if (static_cast<int>(key.size()) < sortKeyWidth)
        key.insert(0, static_cast<size_t>(sortKeyWidth) - key.size(), '0');
    if (nextList == nullptr)
        return key;
    if (nextKeyFirst)
        return nextList->SortKeyOfRow(i) + key;
    return key + nextList->SortKeyOfRow(i);
}

// Sorts indices by key, then rebuilds each column from them, so rows stay together across columns.
// order[k] is the old index of the row now at k: with 2, 0, 1 the old row 2 comes first.
void ListWidget::SortRows(bool ascending)
{
    const int count = RowCount();
    std::vector<std::string> keys(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        keys[static_cast<size_t>(i)] = SortKeyOfRow(i);
        order[static_cast<size_t>(i)] = i;
    }
    // A stable bubble sort: equal keys never swap.
    for (int pass = 0; pass < count - 1; ++pass) {
        // Each pass brings one more key to its final place at the end, so the range shrinks by
        // one.
        for (int j = 0; j < count - 1 - pass; ++j) {
            const int c = keys[static_cast<size_t>(j)].compare(keys[static_cast<size_t>(j) + 1]);
            if ((ascending && c > 0) || (!ascending && c < 0)) {
                std::swap(keys[static_cast<size_t>(j)], keys[static_cast<size_t>(j) + 1]);
                std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j) + 1]);
            }
        }
    }
    // Reverses order, to let the selection follow its row to the new index.
    auto newIndexOf = [&](int32_t oldRow) -> int32_t {
        if (oldRow < 0)
            return oldRow;
        for (int k = 0; k < count; ++k)
            if (order[static_cast<size_t>(k)] == oldRow)
                return k;
        return -1;
    };
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        std::vector<std::string> newRows;
        std::vector<Color> newColors;
        for (int k = 0; k < count; ++k) {
            const size_t from = static_cast<size_t>(order[static_cast<size_t>(k)]);
            // A column that lacks the row gets the placeholder.
            newRows.push_back(from < list->rows.size() ? list->rows[from] : std::string("-"));
            if (from < list->rowColors.size())
                newColors.push_back(list->rowColors[from]);
        }
        list->rows = std::move(newRows);
        list->rowColors = std::move(newColors);
        list->selectedRow = newIndexOf(list->selectedRow);
        list->Invalidate();
    }
}

void ListWidget::Resize(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight)
{
    Widget::Resize(nx, ny, nwidth, nheight);
    // pageRows may be fractional: a height of 98 with rows of 20 gives 90 / 20, or 4.5. It is 1
    // when there is no row height or no more than one row fits.
    const int rh = RowHeight();
    if (rh > 0 && rh + 8 < height)
        pageRows = static_cast<double>(height - 8) / rh;
    else
        pageRows = 1;
    if (scrollbar != nullptr)
        scrollbar->SetPageLength(pageRows);
}

void ListWidget::OnScroll(int scrollId, double v)
{
    // Passes the position on to later columns only, so the first list of a chain has to receive
    // the scroll event.
    if (nextList != nullptr)
        nextList->OnScroll(scrollId, v);
    scrollPosition = v;
    Invalidate();
}

// Stores the row before reporting it, and stays silent when it has not changed.
void ListWidget::HoverRow(int row)
{
    const int old = hoverRow;
    hoverRow = row;
    if (old != row && listener != nullptr)
        listener->OnListHoverChanged(id, old, row);
}

void ListWidget::OnMouseMove(int, int py)
{
    const int rh = RowHeight();
    int row = -1;
    if (rh > 0) {
        // The rows start 4 pixels down. With rows of 20 and a scroll position of 2.5, py 50 gives
        // 2.3 + 2.5 = 4.8, so row 4. Truncation rounds towards zero, so the top margin counts as
        // row 0 in an unscrolled list.
        row = static_cast<int>(std::trunc(static_cast<double>(py - 4) / rh + scrollPosition));
        if (row < 0 || row >= RowCount())
            row = -1;
    }
    if (row == hoverRow)
        return;
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        // Each column reports the change to its own listener under its own id.
        list->HoverRow(row);
        list->Invalidate();
    }
    SetWidgetCursor(this, row != -1 && handCursorOverRows ? kCursorHand : kCursorArrow);
}

void ListWidget::OnMouseLeave()
{
    for (ListWidget* list = FirstList(); list != nullptr; list = list->nextList) {
        list->HoverRow(-1);
        list->Invalidate();
    }
    SetWidgetCursor(this, kCursorArrow);
}

void ListWidget::OnMouseButtonDown(int, int, int, int clickCount)
{
    // Relies on the row found by the last mouse move; the position of the click is not looked at.
    if (hoverRow != -1 && listener != nullptr)
        listener->OnListClick(id, hoverRow, clickCount);
}

void ListWidget::OnMouseWheel(int delta)
{
    if (scrollbar == nullptr || delta == 0)
        return;
    // Just the sign of delta matters: each event moves by five rows, upwards when positive.
    scrollbar->SetValue(delta > 0 ? scrollbar->value - kWheelRows : scrollbar->value + kWheelRows);
}

void ListWidget::OnDetach(WidgetManager* m)
{
    Widget::OnDetach(m);
    if (listener != nullptr)
        listener->OnListClosed(id);
}

void ListWidget::OnZOrderChanged()
{
    // Without a manager of its own, the list uses the default host's.
    WidgetManager* m = manager;
    if (m == nullptr && DefaultWidgetHost() != nullptr)
        m = DefaultWidgetHost()->GetWidgetManager();
    if (m == nullptr)
        return;
    if (nextList != nullptr)
        m->MoveInFront(nextList, this);
    if (scrollbar != nullptr)
        m->MoveInFront(scrollbar, this);
}

// Draws highlights and frame straight on g, but text through a clone clipped to the 4-pixel
// margins, so images can span the border area while text cannot. Without a font nothing is drawn,
// not even the frame.
void ListWidget::Draw(Graphics* g)
{
    if (font == nullptr)
        return;
    std::unique_ptr<Graphics> text(g->Clone());
    text->IntersectClip(4, 4, width - 8, height - 8);
    text->SetFont(font);
    text->SetColor(Color(255, 255, 255, 255));

    const int rh = RowHeight();
    // Centres the text in a fixed row height: 24 with a font height of 16 gives 4.
    const int textOffset = rowHeight != -1 ? (rh - font->Height()) / 2 : 0;
    const int first = static_cast<int>(scrollPosition);
    // One row more than the page, for rows partly visible at both ends: with pageRows 4.5 and
    // position 2.5, rows 2 to 7 are drawn.
    const int last = std::min(static_cast<int>(pageRows) + first + 1, RowCount() - 1);

    if (tintImages)
        g->SetTintImages(true);
    for (int i = first; i <= last; ++i) {
        if (i < 0)
            continue;
        // The first row may start above the list: row 2 at position 2.5 with rows of 20 gives -10
        // + 4 = -6.
        const int rowY = static_cast<int>((i - scrollPosition) * rh) + 4;
        if (i == selectedRow || (i == hoverRow && hoverShowsSelectImage)) {
            if (tintImages)
                g->SetColor(tintColor);
            if (selectImage != nullptr)
                g->DrawImage(selectImage, 0, rowY);
        }
        // Drawn after the selection image, so it lies on top when both apply.
        if (i == hoverRow) {
            if (tintImages)
                g->SetColor(tintColor);
            if (hoverImage != nullptr)
                g->DrawImage(hoverImage, 0, rowY);
        }
        const std::string& row = rows[static_cast<size_t>(i)];
        int textX = 4;
        if (justification == 1)
            textX = (width - font->StringWidth(row)) / 2;
        else if (justification != 0)
            textX = width - font->StringWidth(row) - 4;
        text->DrawString(row, textX, rowY + font->Ascent() + textOffset);
    }
    g->SetTintImages(false);
    if (drawFrame) {
        g->SetColor(GetColor(kFrameColor));
        g->DrawRect(0, 0, width - 1, height - 1);
    }
}

}  // namespace Lumo
