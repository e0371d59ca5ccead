#include "tui/table.h"

#include <algorithm>
#include <cstdint>

#include "tui/text_width.h"

namespace tui {

namespace {

// The width a column keeps however narrow the view.
int LeastWidth(const ColumnMeasure& c) {
  return c.shrink > 0 ? std::min(c.natural, std::max(0, c.minimum)) : c.natural;
}

// The total width of columns [first, end) with one blank between neighbours, every shrinking
// column at its least width.
int LeastSpanWidth(const std::vector<ColumnMeasure>& columns, size_t first) {
  int width = 0;
  for (size_t c = first; c < columns.size(); ++c)
    width += LeastWidth(columns[c]) + (c > first ? 1 : 0);
  return width;
}

// The columns that stay, with one blank between neighbours, each at its width.
int KeptWidth(const std::vector<std::optional<int>>& widths) {
  int width = 0, kept = 0;
  for (const std::optional<int>& w : widths) {
    if (!w) continue;
    width += *w;
    ++kept;
  }
  return width + std::max(0, kept - 1);
}

// Takes `missing` cells by shrink weight from the columns that have room above their floor
// (the floors of the others are their widths). A column that reaches its floor drops out and
// the rest is shared again among the others. Gives what could not be taken.
int Shrink(const std::vector<ColumnMeasure>& columns, const std::vector<int>& floors, int missing,
           std::vector<std::optional<int>>& widths) {
  auto room = [&](size_t c) { return widths[c] ? *widths[c] - floors[c] : 0; };
  while (missing > 0) {
    int64_t weights = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].shrink > 0 && room(c) > 0) weights += columns[c].shrink;
    }
    if (weights == 0) break;
    // Shares are rounded up, so that every round takes at least a cell from each column.
    int64_t left = missing;
    for (size_t c = 0; c < columns.size() && left > 0; ++c) {
      if (columns[c].shrink <= 0 || room(c) <= 0) continue;
      int64_t share = (int64_t(missing) * columns[c].shrink + weights - 1) / weights;
      int take = int(std::min<int64_t>({share, room(c), left}));
      *widths[c] -= take;
      left -= take;
    }
    missing = int(left);
  }
  return missing;
}

}  // namespace

std::vector<std::optional<int>> LayoutTableColumns(const std::vector<ColumnMeasure>& columns,
                                                   int available) {
  const size_t n = columns.size();
  std::vector<std::optional<int>> widths(n);
  for (size_t c = 0; c < n; ++c) widths[c] = LeastWidth(columns[c]);
  // Columns leave, the lowest drop order first, while even the least widths do not fit.
  while (KeptWidth(widths) > available) {
    std::optional<size_t> leaving;
    for (size_t c = 0; c < n; ++c) {
      if (!widths[c] || columns[c].dropOrder <= 0) continue;
      if (!leaving || columns[c].dropOrder < columns[*leaving].dropOrder) leaving = c;
    }
    if (!leaving) break;
    widths[*leaving].reset();
  }

  int totalWeight = 0;
  for (size_t c = 0; c < n; ++c) {
    if (!widths[c]) continue;
    widths[c] = std::max(0, columns[c].natural);
    totalWeight += std::max(0, columns[c].expansion);
  }
  int free = available - KeptWidth(widths);
  if (free < 0) {
    // Those that keep a part of the width give up what is above it first, then the others
    // all they can, then the first ones the rest.
    std::vector<int> part(n), others(n), least(n);
    for (size_t c = 0; c < n; ++c) {
      const ColumnMeasure& m = columns[c];
      const int width = widths[c].value_or(0);
      least[c] = std::min(width, LeastWidth(m));
      const bool keeps = m.keepsOneIn > 0;
      const int kept = keeps ? (std::max(0, available) + m.keepsOneIn - 1) / m.keepsOneIn : 0;
      part[c] = keeps ? std::min(width, std::max(least[c], kept)) : width;
      others[c] = keeps ? width : least[c];
    }
    int missing = Shrink(columns, part, -free, widths);
    for (size_t c = 0; c < n; ++c) others[c] = std::min(others[c], widths[c].value_or(0));
    missing = Shrink(columns, others, missing, widths);
    Shrink(columns, least, missing, widths);
  }
  if (free <= 0 || totalWeight == 0) return widths;
  // Each share is taken from what is still free, so the rounding remainder goes to the last
  // expanding column and the sum is exact.
  for (size_t c = 0; c < n; ++c) {
    int weight = std::max(0, columns[c].expansion);
    if (weight == 0 || !widths[c]) continue;
    int share = free * weight / totalWeight;
    *widths[c] += share;
    free -= share;
    totalWeight -= weight;
  }
  return widths;
}

void TableView::SetContent(std::unique_ptr<TableContent> content) {
  content_ = std::move(content);
}

void TableView::SetSelectable(bool rows, bool columns) {
  rowsSelectable_ = rows;
  columnsSelectable_ = columns;
}

void TableView::Select(int row, int column) {
  selection_ = TableSelection{row, column};
  followSelection_ = true;
  if (selectionChanged_) selectionChanged_(row, column);
}

void TableView::MoveSelectedRow(int row) {
  if (row == std::max(0, selection_.row)) return;
  Select(row, selection_.column);
}

void TableView::MoveSelectedColumn(int column) {
  int last = GetColumnCount() - 1;
  column = std::clamp(column, 0, std::max(0, last));
  if (column == std::max(0, selection_.column)) return;
  Select(std::max(0, selection_.row), column);
}

int TableView::MaxRowOffset() const {
  return std::max(0, GetRowCount() - visibleRows_);
}

void TableView::ScrollRows(int by) {
  rowOffset_ = std::clamp(rowOffset_ + by, 0, MaxRowOffset());
  followSelection_ = false;
}

bool TableView::Highlighted(int row, int column) const {
  if (rowsSelectable_ && columnsSelectable_) {
    return row == selection_.row && column == selection_.column;
  }
  if (rowsSelectable_) return row == selection_.row;
  if (columnsSelectable_) return column == selection_.column;
  return false;
}

void TableView::Scroll(TableMotion motion) {
  switch (motion) {
    case TableMotion::Down:
      ScrollRows(1);
      break;
    case TableMotion::Up:
      ScrollRows(-1);
      break;
    case TableMotion::First:
      ScrollRows(-rowOffset_);
      break;
    case TableMotion::Last:
      ScrollRows(MaxRowOffset() - rowOffset_);
      break;
    case TableMotion::PageDown:
      ScrollRows(visibleRows_);
      break;
    case TableMotion::PageUp:
      ScrollRows(-visibleRows_);
      break;
    case TableMotion::Left:
      columnOffset_ = std::max(0, columnOffset_ - 1);
      break;
    case TableMotion::Right:
      columnOffset_ = std::min(columnOffset_ + 1, maxColumnOffset_);
      break;
  }
}

void TableView::Move(TableMotion motion) {
  if (!rowsSelectable_ && !columnsSelectable_) return Scroll(motion);
  int rows = GetRowCount();
  if (rows == 0) return;
  if (motion == TableMotion::Left || motion == TableMotion::Right) {
    int step = motion == TableMotion::Left ? -1 : 1;
    if (columnsSelectable_) {
      MoveSelectedColumn(std::max(0, selection_.column) + step);
    } else {
      columnOffset_ = std::clamp(columnOffset_ + step, 0, maxColumnOffset_);
    }
    return;
  }
  if (!rowsSelectable_) return Scroll(motion);

  // A negative selection is shown as the first row, so the motions start from there.
  int row = std::max(0, selection_.row);
  int last = rows - 1;
  switch (motion) {
    case TableMotion::Down:
      if (row > last) {
        MoveSelectedRow(last);
      } else if (row < last) {
        MoveSelectedRow(row + 1);
      }
      break;
    case TableMotion::Up:
      if (row > last) {
        MoveSelectedRow(last);
      } else if (row > 0) {
        MoveSelectedRow(row - 1);
      }
      break;
    case TableMotion::First:
      MoveSelectedRow(0);
      break;
    case TableMotion::Last:
      MoveSelectedRow(last);
      break;
    case TableMotion::PageDown:
      MoveSelectedRow(std::clamp(row + visibleRows_, 0, last));
      break;
    case TableMotion::PageUp:
      MoveSelectedRow(std::clamp(row - visibleRows_, 0, last));
      break;
    default:
      break;
  }
}

bool TableView::HandleMouse(const MouseEvent& ev) {
  if (!rect().Contains(ev.x, ev.y)) return false;
  switch (ev.action) {
    case MouseAction::Click: {
      if (ev.button != MouseButton::Left) return false;
      Rect area = InnerRect();
      int rows = GetRowCount();
      if (!area.Contains(ev.x, ev.y) || rows == 0) return true;
      if (!rowsSelectable_ && !columnsSelectable_) return true;
      int row = rowOffset_ + (ev.y - area.y);
      // A row without a task is no choice of one: the selection stays where the user left it.
      if (rowsSelectable_ && row >= rows) return true;
      if (!rowsSelectable_) row = selection_.row;
      int column = selection_.column;
      if (columnsSelectable_) {
        for (const DrawnColumn& c : drawnColumns_) {
          if (ev.x >= c.x && ev.x < c.x + c.width) column = c.column;
        }
      }
      Select(row, column);
      return true;
    }
    case MouseAction::DoubleClick:
      return ev.button == MouseButton::Left;
    case MouseAction::Wheel:
      if (ev.button == MouseButton::WheelUp) ScrollRows(-1);
      if (ev.button == MouseButton::WheelDown) ScrollRows(1);
      return true;
    default:
      return Widget::HandleMouse(ev);
  }
}

void TableView::DrawContent(Painter& p) {
  Rect area = InnerRect();
  visibleRows_ = std::max(0, area.height);
  drawnColumns_.clear();
  int rows = GetRowCount();
  int columns = GetColumnCount();
  if (rowsSelectable_ && selection_.row < 0) selection_.row = 0;
  if (columnsSelectable_ && selection_.column < 0) selection_.column = 0;

  if (rowsSelectable_ && followSelection_) {
    int row = selection_.row;
    if (row < rowOffset_) {
      rowOffset_ = row;
    } else if (visibleRows_ > 0 && row >= rowOffset_ + visibleRows_) {
      rowOffset_ = row - visibleRows_ + 1;
    }
  }
  rowOffset_ = std::clamp(rowOffset_, 0, MaxRowOffset());
  int shown = std::max(0, std::min(rows - rowOffset_, visibleRows_));

  // The cells of the rows shown, asked for once per drawing.
  std::vector<std::vector<std::optional<TableCell>>> cells(static_cast<size_t>(shown));
  std::vector<ColumnMeasure> measures(static_cast<size_t>(std::max(0, columns)));
  for (int i = 0; i < shown; ++i) {
    cells[size_t(i)].reserve(measures.size());
    for (int c = 0; c < columns; ++c) {
      std::optional<TableCell> cell = content_->GetCell(rowOffset_ + i, c);
      if (cell) {
        int width = DisplayWidth(cell->text);
        if (cell->maxWidth > 0) width = std::min(width, cell->maxWidth);
        ColumnMeasure& m = measures[size_t(c)];
        m.natural = std::max(m.natural, width);
        m.expansion = std::max(m.expansion, cell->expansion);
        m.shrink = std::max(m.shrink, cell->shrink);
        m.minimum = std::max(m.minimum, cell->minWidth);
        m.keepsOneIn = std::max(m.keepsOneIn, cell->keepsOneIn);
        m.dropOrder = std::max(m.dropOrder, cell->dropOrder);
      }
      cells[size_t(i)].push_back(std::move(cell));
    }
  }

  // The columns may scroll sideways only as far as it takes to show the last one.
  maxColumnOffset_ = 0;
  while (size_t(maxColumnOffset_) + 1 < measures.size() &&
         LeastSpanWidth(measures, size_t(maxColumnOffset_)) > area.width) {
    ++maxColumnOffset_;
  }
  if (columnsSelectable_ && followSelection_ && selection_.column < columns) {
    int column = selection_.column;
    if (column < columnOffset_) columnOffset_ = column;
    auto fits = [&] {
      int width = 0;
      for (int c = columnOffset_; c <= column; ++c) width += LeastWidth(measures[size_t(c)]) + 1;
      return width - 1 <= area.width;
    };
    while (columnOffset_ < column && !fits()) ++columnOffset_;
  }
  columnOffset_ = std::clamp(columnOffset_, 0, maxColumnOffset_);

  std::vector<ColumnMeasure> rest(measures.begin() + std::min<ptrdiff_t>(columnOffset_, columns),
                                  measures.end());
  std::vector<std::optional<int>> widths = LayoutTableColumns(rest, area.width);
  int x = area.x;
  for (size_t i = 0; i < widths.size() && x < area.right(); ++i) {
    if (!widths[i]) continue;
    drawnColumns_.push_back(DrawnColumn{columnOffset_ + int(i), x, *widths[i]});
    x += *widths[i] + 1;
  }

  Color background = this->background();
  for (int i = 0; i < shown; ++i) {
    int row = rowOffset_ + i;
    int y = area.y + i;
    bool wholeRow = rowsSelectable_ && !columnsSelectable_ && row == selection_.row;
    if (wholeRow) p.Fill(Rect{area.x, y, area.width, 1}, selectedStyle_);
    for (const DrawnColumn& col : drawnColumns_) {
      const std::optional<TableCell>& cell = cells[size_t(i)][size_t(col.column)];
      if (!cell) continue;
      bool highlighted = Highlighted(row, col.column) && cell->selectable;
      Style style =
          highlighted
              ? selectedStyle_
              : Style{cell->color, cell->background.isDefault() ? background : cell->background,
                      cell->attrs};
      // Only a highlight or a background of the cell's own is filled; otherwise what lies
      // beneath the text (the table's background) shows.
      if (highlighted || wholeRow || !cell->background.isDefault()) {
        p.Fill(Rect{col.x, y, col.width, 1}, style);
      }
      // A cell's max width cuts its text on purpose; the column or the view's edge cutting it
      // is shown with an ellipsis.
      int wanted = DisplayWidth(cell->text);
      if (cell->maxWidth > 0) wanted = std::min(wanted, cell->maxWidth);
      int room = std::min(col.width, area.right() - col.x);
      int textWidth = std::min(wanted, room);
      int dx = 0;
      if (cell->align == Align::Center) dx = (col.width - textWidth) / 2;
      if (cell->align == Align::Right) dx = col.width - textWidth;
      if (wanted > room) {
        p.CutText(col.x + dx, y, cell->text, style, room);
      } else {
        p.Text(col.x + dx, y, cell->text, style, wanted);
      }
    }
  }
}

}  // namespace tui
