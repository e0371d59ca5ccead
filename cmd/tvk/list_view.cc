/*
 * Works out which list positions a pane shows under a filter and a hiding switch, and the titles
 * that tell the counts. Of may add to the set of kept IDs, which both setters empty, so its result
 * depends on earlier calls as well as on the list. With neither filter nor hiding on, it returns
 * before looking at any task and keeps none.
 */
#include "cmd/tvk/list_view.h"

#include <utility>

#include "tasks/quote_bytes.h"

namespace tvk {

void ListView::SetFilter(std::string_view text) {
  tovik::TaskFilter filter(text);
  if (filter.empty()) {
    filter_.reset();
  } else {
    filter_.emplace(std::move(filter));
  }
  kept_.clear();
}

void ListView::SetHiding(bool on) {
  hiding_ = on;
  kept_.clear();
}

ListView::Rows ListView::Of(const tasks::TodoTaskList& list, tasks::Date today,
                            std::optional<int64_t> keep) {
  Rows rows;
  rows.total = list.size();
  rows.shown = list.size();
  if (!active()) return rows;
  rows.shown = 0;
  std::vector<size_t>& positions = rows.positions.emplace();
  for (size_t i = 0; i < list.size(); ++i) {
    const tasks::TodoTask& task = *list[i];
    const bool matches = !filter_ || filter_->Matches(task);
    // Done or waiting: H hides it.
    const bool resting = matches && hiding_ && (task.Completed || tovik::Waiting(task, today));
    bool shown = matches && !resting;
    if (!shown && !kept_.empty() && kept_.contains(task.ID)) shown = true;
    // Tested after kept_, so keptNow is true only in the call that first keeps the task.
    if (!shown && keep && task.ID == *keep) {
      kept_.insert(task.ID);
      rows.keptNow = true;
      shown = true;
    }
    if (shown) {
      // Walking the list forward leaves the positions ascending, which ListContent's binary search
      // needs.
      positions.push_back(i);
      ++rows.shown;
    } else if (resting) {
      ++rows.hidden;
    }
  }
  return rows;
}

std::optional<std::string> ListView::LeftOutBecause(const tasks::TodoTask& task,
                                                    tasks::Date today) {
  // The filter is asked first: a done task that also fails it "does not match". Kept tasks get a
  // reason too.
  if (filter_ && !filter_->Matches(task)) return "does not match";
  if (hiding_ && task.Completed) return "is done";
  if (hiding_ && tovik::Waiting(task, today)) return "waits (t:)";
  return std::nullopt;
}

std::vector<std::string> ListView::Titles(std::string_view name, const Rows& rows) const {
  if (!active()) return {" " + std::string(name) + " "};
  std::string counts;
  if (filter_) {
    counts = std::to_string(rows.shown) + " of " + std::to_string(rows.total);
  }
  if (hiding_) {
    if (!counts.empty()) counts += " · ";
    counts += std::to_string(rows.hidden) + " hidden";
  }
  std::vector<std::string> titles;
  if (filter_) {
    titles.push_back(" " + std::string(name) + " · " + tasks::EscapeControls(filter_->text()) +
                     " · " + counts + " ");
  }
  // Narrower: the counts say what the view leaves out; the words are in the f prompt.
  titles.push_back(" " + std::string(name) + " · " + counts + " ");
  titles.push_back(" " + counts + " ");
  return titles;
}

}  // namespace tvk
