#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cmd/tvk/list_view.h"
#include "tasks/task_list.h"
#include "tovik/todos.h"
#include "tui/table.h"

namespace tvk {

// One of the two list panes: a table over one of the store's lists, with a border and a
// title. The widget tree owns the table; the pane knows which list it shows and keeps its
// selection on the tasks the user chose.
//
// The pane shows its list through its view (filter, H): a row is a row of the table, and
// stands for the list position the view gives it. Everything that turns a row into a task
// or a list position goes through the pane.
class ListPane {
 public:
  // Makes the table, to be placed in the widget tree with TakeWidget.
  ListPane(tovik::Side side, const char* title);

  tovik::Side side() const { return side_; }
  std::unique_ptr<tui::TableView> TakeWidget() { return std::move(owned_); }
  tui::TableView* widget() const { return table_; }
  // What the pane leaves out; Show applies a change of it.
  ListView& view() { return view_; }

  // Shows the list as it is now through the view, due dates before `today` marked, tasks
  // with a twin in `planned` (the main pane's links to the day list) marked, and tasks
  // waiting until after `today` left out under H; the selected row stays where it was, as
  // a number. The task `keep` (the one the selection is on) stays in view if it no longer
  // matches; gives true when it stays only because of that.
  bool Show(const tasks::TodoTaskList& list, const tasks::Date* today,
            const tovik::LinkMap* planned = nullptr, std::optional<int64_t> keep = std::nullopt);
  // The pane's name in its title ("Day List · Wed 2026-12-16"), before what the view says.
  void SetTitle(std::string_view title);
  // The selected row, -1 or past the end when it stands on no task.
  int SelectedRow() const { return table_->GetSelection().row; }
  int RowCount() const { return table_->GetRowCount(); }
  // The list position a row shows, if any.
  std::optional<size_t> Position(int row) const;
  // The task a row shows, when it stands on one of `list` (the list as last shown).
  tasks::TodoTaskPtr TaskAt(const tasks::TodoTaskList& list, int row) const;
  // The task a row shows on screen (the list as last shown), or null.
  tasks::TodoTaskPtr ShownTask(int row) const;
  // The first row that shows the list position or a later one; the row count when none.
  int RowFrom(size_t position) const;
  // The selected task, when the selection stands on one of `list`.
  tasks::TodoTaskPtr SelectedTask(const tasks::TodoTaskList& list) const {
    return TaskAt(list, SelectedRow());
  }
  // The ID of the task the selected row shows on screen (the list as last shown), if any.
  std::optional<int64_t> ShownSelectedID() const;
  // The row that shows the task with this ID on screen (the list as last shown), if any: a
  // pane not yet shown the list as it is now still finds its rows right.
  std::optional<int> RowOf(int64_t id) const;
  // Selects a row (same column); the selection handler runs, which mirrors it to the twin.
  void Select(int row);
  // Selects the row that shows the task with this ID, if any; gives whether it did.
  bool SelectTask(int64_t id);
  // Runs whenever the selected row changes.
  void OnSelect(std::function<void(int row)> handler);

 private:
  void ShowTitle();

  tovik::Side side_;
  std::string name_;  // the title's words: "Main List"
  ListView::Rows titleCounts_;  // the counts the title tells, as last shown
  std::unique_ptr<tui::TableView> owned_;  // until the widget tree takes it
  tui::TableView* table_;
  const class ListContent* shown_ = nullptr;  // the table's content, which the table owns
  ListView view_;
};

}  // namespace tvk
