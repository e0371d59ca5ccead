#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tasks/date.h"
#include "tasks/task_list.h"
#include "tovik/task_filter.h"

namespace tvk {

// What a pane shows of its list: all of it, or the tasks its filter (f) lets through, less
// the done and waiting ones while H hides them; both may be set, and then both apply. The
// tasks shown keep their list order, and the view is worked out anew each time the pane
// shows the list, so that it holds for the list as another program changed it too.
//
// A task that the user was on when it stopped matching (completed under H, edited out of
// the filter, added with n) stays in view until the view is set again: the selection never
// jumps away from under the user, nor stands on a task that cannot be seen.
class ListView {
 public:
  // An empty text clears the filter. Setting either forgets the tasks kept in view.
  void SetFilter(std::string_view text);
  void SetHiding(bool on);
  bool filtering() const { return filter_.has_value(); }
  bool hiding() const { return hiding_; }
  // The filter's words, or empty.
  std::string filterText() const { return filter_ ? filter_->text() : std::string(); }
  // Whether the view leaves anything out (else the list is shown whole, as it always was).
  bool active() const { return filter_.has_value() || hiding_; }

  // Shows the task whether or not it matches, until the view is set again.
  void Keep(int64_t id) { kept_.insert(id); }

  struct Rows {
    // The list positions shown, ascending; none while the view leaves nothing out.
    std::optional<std::vector<size_t>> positions;
    size_t total = 0;   // the tasks of the list
    size_t hidden = 0;  // tasks the filter lets through that H hides
    bool keptNow = false;  // `keep` no longer matches, and stays in view from now on
    size_t shown = 0;      // the rows shown
  };
  // The rows of the list, `today` telling which tasks wait. The task `keep` (the one the
  // selection is on), when on the list, stays in view from now on if it no longer matches.
  Rows Of(const tasks::TodoTaskList& list, tasks::Date today,
          std::optional<int64_t> keep = std::nullopt);

  // Why the view would leave the task out ("is done", "does not match"), or nothing.
  std::optional<std::string> LeftOutBecause(const tasks::TodoTask& task, tasks::Date today);

  // The pane's title for these rows, and shorter forms of it for a narrow border, widest
  // first: "Main List · @phone · 12 of 340 · 3 hidden". With nothing left out: the name.
  std::vector<std::string> Titles(std::string_view name, const Rows& rows) const;

 private:
  std::optional<tovik::TaskFilter> filter_;
  bool hiding_ = false;
  std::unordered_set<int64_t> kept_;
};

}  // namespace tvk
