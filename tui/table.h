#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tui/table_content.h"
#include "tui/widget.h"

namespace tui {

// The ways the selection (or, without selectable rows, the view) moves. The table binds no
// keys: the program that owns it says which key means which motion.
enum class TableMotion { Down, Up, First, Last, PageDown, PageUp, Left, Right };

struct TableSelection {
  int row = 0;
  int column = 0;
  bool operator==(const TableSelection&) const = default;
};

// What the drawing knows of one column before it is given a width.
struct ColumnMeasure {
  int natural = 0;    // widest text among the rows shown, each cut to its cell's max width
  int expansion = 0;  // weight for the width left free
  int shrink = 0;     // weight for the width missing
  int minimum = 0;    // the least width a shrinking column goes down to
  // A shrinking column with this keeps at least 1/keepsOneIn of the width (rounded up) until
  // every other shrinking column is down to its minimum; 0 claims nothing.
  int keepsOneIn = 0;
  // When even the least widths do not fit, the columns with a drop order leave, the lowest
  // first, until the rest fits; 0 never leaves.
  int dropOrder = 0;
};

// Gives each column its width, or none when it leaves. First the columns with a drop order
// leave, lowest first, while the least widths of those left (and the one blank between
// neighbours) are wider than `available`. The columns left get their natural width, plus a
// share of what is left of `available` by expansion weight. When they are wider than
// `available`, the shrinking columns give up the missing width by shrink weight: first those
// that keep a part of the width down to that part, then the others down to their minimum,
// then the first ones down to theirs; none goes below its minimum (nor its natural width).
// What still does not fit keeps its width and the view cuts it off.
std::vector<std::optional<int>> LayoutTableColumns(const std::vector<ColumnMeasure>& columns,
                                                   int available);

// A table over virtual content: one line per row, columns separated by one blank, no header.
// The table owns the selection and the scrolling; the content only answers for cells. A text
// that its column (or the view's right edge) cuts short ends in "…".
//
// Motions with selectable rows:
//   Down / Up             next / previous row, no wrap; from past the last row: the last row
//   First / Last          first / last row
//   PageDown              forward by the rows shown at the last drawing, at most to the last
//   PageUp                back by as many, at most to the first
//   Left / Right          scroll the columns sideways by one when they are wider than the view
//                         (with selectable columns: the previous / next column)
// In an empty table no motion changes anything. Without selectable rows the same motions
// scroll.
// Mouse: a left press asks for the focus; a click selects the row under the pointer (below
// the last row it changes nothing); a double click changes nothing; the wheel scrolls by one
// row.
class TableView : public Widget {
 public:
  using SelectionChangedFunc = std::function<void(int row, int column)>;

  TableView() = default;

  // Replaces the content; the selected row and column stay as numbers.
  void SetContent(std::unique_ptr<TableContent> content);
  TableContent* content() const { return content_.get(); }
  int GetRowCount() const { return content_ ? content_->GetRowCount() : 0; }
  int GetColumnCount() const { return content_ ? content_->GetColumnCount() : 0; }

  void SetSelectable(bool rows, bool columns);
  bool rowsSelectable() const { return rowsSelectable_; }
  bool columnsSelectable() const { return columnsSelectable_; }

  // Sets the selection, scrolls it into view at the next drawing and calls the
  // selection-changed handler, also when the selection was already there.
  void Select(int row, int column);
  // A negative row reads as 0 once the table has been drawn, since that is the row it shows
  // as selected.
  TableSelection GetSelection() const { return selection_; }
  void SetSelectionChangedFunc(SelectionChangedFunc f) { selectionChanged_ = std::move(f); }

  // The look of the selected row, whatever the colours of its cells.
  void SetSelectedStyle(Style s) { selectedStyle_ = s; }
  Style selectedStyle() const { return selectedStyle_; }

  // The number of row lines the view had at its last drawing: the page of the page keys.
  int VisibleRows() const { return visibleRows_; }
  // The first row and the first column shown.
  int rowOffset() const { return rowOffset_; }
  int columnOffset() const { return columnOffset_; }

  void Move(TableMotion motion);

  bool HandleMouse(const MouseEvent& ev) override;

 protected:
  void DrawContent(Painter& p) override;

 private:
  // Moves the selection to another row through Select; no call when the row stays.
  void MoveSelectedRow(int row);
  void MoveSelectedColumn(int column);
  void Scroll(TableMotion motion);
  void ScrollRows(int by);
  int MaxRowOffset() const;
  bool Highlighted(int row, int column) const;

  std::unique_ptr<TableContent> content_;
  bool rowsSelectable_ = false;
  bool columnsSelectable_ = false;
  TableSelection selection_;
  SelectionChangedFunc selectionChanged_;
  Style selectedStyle_ = Style{}.With(Attr::Reverse);
  // Set by a selection and cleared by the wheel, so that scrolling may leave the selected
  // row out of sight until the selection moves again.
  bool followSelection_ = true;
  int rowOffset_ = 0;
  int columnOffset_ = 0;
  int maxColumnOffset_ = 0;
  int visibleRows_ = 0;
  // Where each column was drawn, for clicks on a column.
  struct DrawnColumn {
    int column = 0;
    int x = 0;
    int width = 0;
  };
  std::vector<DrawnColumn> drawnColumns_;
};

}  // namespace tui
