/*
 * Draws a task list in a table through a view that may leave tasks out, and turns rows back into
 * tasks and list positions. Show asks the view which positions to draw, retitles the border from
 * the counts and gives the table a new content. The lookups by row or ID read that same content,
 * so they answer for the list as last shown, and find no task before the first Show.
 */
#include "cmd/tvk/list_pane.h"

#include <optional>
#include <utility>
#include <vector>

#include "cmd/tvk/list_content.h"

namespace tvk {
namespace {

constexpr tui::Style kSelectedRow =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Rgb(0xD3, 0xD3, 0xD3));

// " Main List " gives "Main List". Text of blanks alone returns early, since substr would throw on
// a start of npos.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

// table_ is read from owned_ before TakeWidget can empty it, so the pane still reaches the table
// once the widget tree owns it.
ListPane::ListPane(tovik::Side side, const char* title)
    : side_(side),
      name_(Trimmed(title)),
      owned_(std::make_unique<tui::TableView>()),
      table_(owned_.get()) {
  table_->SetSelectable(true, false);
  table_->SetSelectedStyle(kSelectedRow);
  table_->SetBorder(true);
  table_->SetFocusBorder(true);
  table_->SetTitle(title);
  table_->SetTitleAlign(tui::Align::Left);
}

bool ListPane::Show(const tasks::TodoTaskList& list, const tasks::Date* today,
                    const tovik::LinkMap* planned, std::optional<int64_t> keep) {
  ListView::Rows rows = view_.Of(list, today ? *today : tasks::Date{}, keep);
  // The counts are kept without the positions, which move into the content below; SetTitle can
  // then redraw the title without the list.
  titleCounts_ = ListView::Rows{std::nullopt, rows.total, rows.hidden, false};
  titleCounts_.shown = rows.positions ? rows.positions->size() : rows.total;
  ShowTitle();
  auto content = std::make_unique<ListContent>(list, today, planned, std::move(rows.positions));
  shown_ = content.get();
  table_->SetContent(std::move(content));
  return rows.keptNow;
}

void ListPane::SetTitle(std::string_view title) {
  name_ = Trimmed(title);
  ShowTitle();
}

void ListPane::ShowTitle() {
  std::vector<std::string> titles = view_.Titles(name_, titleCounts_);
  // The view gives at least one title, so front() holds; the shorter ones go along as
  // alternatives.
  std::string title = std::move(titles.front());
  titles.erase(titles.begin());
  table_->SetTitle(std::move(title), std::move(titles));
}

std::optional<size_t> ListPane::Position(int row) const {
  if (!shown_) return std::nullopt;
  return shown_->Position(row);
}

tasks::TodoTaskPtr ListPane::TaskAt(const tasks::TodoTaskList& list, int row) const {
  const std::optional<size_t> position = Position(row);
  // The position belongs to the list last shown, and `list` may have become shorter since.
  if (!position || *position >= list.size()) return nullptr;
  return list[*position];
}

tasks::TodoTaskPtr ListPane::ShownTask(int row) const {
  const std::optional<size_t> position = Position(row);
  if (!position) return nullptr;
  return shown_->data[*position];
}

int ListPane::RowFrom(size_t position) const {
  return shown_ ? shown_->RowFrom(position) : 0;
}

std::optional<int64_t> ListPane::ShownSelectedID() const {
  tasks::TodoTaskPtr task = ShownTask(SelectedRow());
  if (!task) return std::nullopt;
  return task->ID;
}

std::optional<int> ListPane::RowOf(int64_t id) const {
  if (!shown_) return std::nullopt;
  // A task can be on the list and still have no row, when the view leaves it out.
  const int64_t position = shown_->data.IndexOf(id);
  if (position < 0) return std::nullopt;
  return shown_->RowOf(size_t(position));
}

void ListPane::Select(int row) {
  table_->Select(row, table_->GetSelection().column);
}

bool ListPane::SelectTask(int64_t id) {
  const std::optional<int> row = RowOf(id);
  if (row) Select(*row);
  return row.has_value();
}

void ListPane::OnSelect(std::function<void(int row)> handler) {
  table_->SetSelectionChangedFunc(
      [handler = std::move(handler)](int row, int /*column*/) { handler(row); });
}

}  // namespace tvk
