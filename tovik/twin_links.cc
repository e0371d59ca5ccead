#include "tovik/twin_links.h"

#include <string_view>

#include "tasks/task_change.h"

namespace tovik {

TwinLinks LinkTwins(const tasks::TodoTaskList& day, const tasks::TodoTaskList& main,
                    const LinkMap& copiedFrom) {
  TwinLinks links;
  if (day.empty()) return links;

  // Each day-list text gets a slot for the main-list tasks with that text; one pass over the
  // main list fills the slots. Indexing the short day list rather than the main list keeps
  // the table small enough to stay in cache and costs no allocation per main task. The
  // tasks that day tasks were copied from are found in the same pass.
  std::unordered_map<std::string_view, std::vector<const tasks::TodoTask*>> withText;
  withText.reserve(day.size());
  std::unordered_map<int64_t, const tasks::TodoTask*> sources;
  for (const auto& dayTask : day) {
    withText.emplace(dayTask->Todo, std::vector<const tasks::TodoTask*>{});
    if (auto source = copiedFrom.find(dayTask->ID); source != copiedFrom.end()) {
      sources.emplace(source->second, nullptr);
    }
  }
  for (const auto& task : main) {
    if (auto slot = withText.find(task->Todo); slot != withText.end()) {
      slot->second.push_back(task.get());
    }
    if (auto source = sources.find(task->ID); source != sources.end()) {
      source->second = task.get();
    }
  }

  for (size_t i = 0; i < day.size(); ++i) {
    const tasks::TodoTask& dayTask = *day[i];
    const tasks::TodoTask* twin = nullptr;
    if (auto source = copiedFrom.find(dayTask.ID); source != copiedFrom.end()) {
      const tasks::TodoTask* copied = sources[source->second];
      if (copied != nullptr && copied->Todo == dayTask.Todo) twin = copied;
    }
    const std::vector<const tasks::TodoTask*>& candidates = withText.find(dayTask.Todo)->second;
    if (twin == nullptr) {
      for (const tasks::TodoTask* candidate : candidates) {
        if (tasks::SameFields(*candidate, dayTask)) {
          twin = candidate;
          break;
        }
      }
    }
    if (twin == nullptr && !candidates.empty()) twin = candidates.front();
    if (twin == nullptr) {
      links.unlinked.push_back(i);
      continue;
    }
    links.mainToDay[twin->ID] = dayTask.ID;
    links.dayToMain[dayTask.ID] = twin->ID;
  }
  return links;
}

}  // namespace tovik
