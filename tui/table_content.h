#pragma once

#include <optional>
#include <string>

#include "tui/style.h"
#include "tui/widget.h"

namespace tui {

// One cell as a table content hands it out for a single drawing. The table keeps nothing of
// it, so a content may make its cells afresh from its model at every call.
struct TableCell {
  std::string text;  // shown literally: no markup is read in cells
  Color color;       // text colour
  Color background;  // the default colour draws no background of the cell's own
  Attr attrs = Attr::None;
  Align align = Align::Left;
  // Share of the width that the columns leave free; the column takes the greatest weight
  // among its cells.
  int expansion = 0;
  // At most this many cells of the text are shown and count for the column width (0: no
  // limit).
  int maxWidth = 0;
  // When the columns are wider than the view, the columns with a shrink weight give up
  // width in proportion to it, each down to its least width, so that the others keep
  // theirs; the column takes the greatest weight and the greatest least width among its
  // cells. A text cut short ends in "…".
  int shrink = 0;
  int minWidth = 0;
  // The column keeps 1/keepsOneIn of the width before the other shrinking columns give up
  // any, and leaves by drop order when even the least widths do not fit (see ColumnMeasure);
  // the column takes the greatest of each among its cells.
  int keepsOneIn = 0;
  int dropOrder = 0;
  // A cell that is not selectable keeps its own look in a highlighted row.
  bool selectable = true;
};

// Virtual content of a table view: the table asks for the cells of the rows it shows at each
// drawing, so nothing is copied from the model behind it.
class TableContent {
 public:
  virtual ~TableContent() = default;

  virtual int GetRowCount() const = 0;
  virtual int GetColumnCount() const = 0;
  // Nothing when there is no cell at that place; the table then draws nothing there.
  virtual std::optional<TableCell> GetCell(int row, int column) const = 0;

  // Editing a content in place. A read-only content over a model keeps these defaults,
  // which change nothing.
  virtual void SetCell(int /*row*/, int /*column*/, const TableCell& /*cell*/) {}
  virtual void InsertRow(int /*row*/) {}
  virtual void RemoveRow(int /*row*/) {}
  virtual void InsertColumn(int /*column*/) {}
  virtual void RemoveColumn(int /*column*/) {}
  virtual void Clear() {}
};

}  // namespace tui
