#include "tasks/task_change.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tasks/line_format.h"
#include "tasks/line_scanner.h"

namespace tasks {
namespace {

bool IsPriorityLetter(std::string_view priority) {
  return priority.size() == 1 && priority[0] >= 'A' && priority[0] <= 'Z';
}

// The words of both lists, unique and in ascending byte order, as a decoded task holds them.
WordList MergeWords(const WordList& own, const WordList& added) {
  std::vector<std::string_view> words(own.begin(), own.end());
  words.insert(words.end(), added.begin(), added.end());
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return WordList(words);
}

// The task's tags and each added tag that it does not hold already with that value.
TagMap MergeTags(const TagMap& own, const TagMap& added) {
  std::vector<TagMap::value_type> tags(own.begin(), own.end());
  for (const TagMap::value_type& tag : added) {
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  return TagMap(std::move(tags));
}

template <typename T, typename U>
bool Set(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

bool SetCompletion(const TaskChange& change, TodoTask& task) {
  const bool done = *change.completed;
  if (!done) {
    bool changed = Set(task.Completed, false);
    return Set(task.CompletedDate, Date{}) || changed;
  }
  if (task.Completed && !change.completedOnTyped) return false;
  bool changed = Set(task.Completed, true);
  Date date;
  if (change.completedOnTyped || !task.CreatedDate.empty()) date = change.completedOn;
  return Set(task.CompletedDate, date) || changed;
}

// After a change of the front fields only (completion, priority, creation date), the line
// keeps the rest as its writer wrote it: the words in their order, contexts inside the
// sentence where they were. Only when the new front and the old rest read back as the task.
void KeepTheRestOfTheLine(std::string_view body, TodoTask& task) {
  std::string line = EncodeTaskFront(task);
  line += body;
  if (!SameFields(DecodeTaskLine(line), task)) return;
  task.Original = line;
  task.Raw.clear();
  task.Pristine = true;
}

}  // namespace

bool ApplyChange(const TaskChange& change, TodoTask& task) {
  // What the line says besides its front, while the task is still as it was read.
  const std::string body = task.Pristine ? std::string(LineBody(task.ReadLine())) : std::string();
  const bool wasPristine = task.Pristine;
  bool changed = false;
  if (change.todo) changed = Set(task.Todo, *change.todo) || changed;
  if (change.priority && (change.priority->empty() || IsPriorityLetter(*change.priority))) {
    changed = Set(task.Priority, CompactText(*change.priority)) || changed;
  }
  // Before the completion: whether a completion date is needed depends on it.
  if (change.createdDate) changed = Set(task.CreatedDate, *change.createdDate) || changed;
  if (change.completed) changed = SetCompletion(change, task) || changed;
  if (change.contexts) changed = Set(task.Contexts, MergeWords(*change.contexts, {})) || changed;
  if (change.projects) changed = Set(task.Projects, MergeWords(*change.projects, {})) || changed;
  if (!change.addContexts.empty()) {
    changed = Set(task.Contexts, MergeWords(task.Contexts, change.addContexts)) || changed;
  }
  if (!change.addProjects.empty()) {
    changed = Set(task.Projects, MergeWords(task.Projects, change.addProjects)) || changed;
  }
  if (change.tags) changed = Set(task.AdditionalTags, *change.tags) || changed;
  if (!change.addTags.empty()) {
    changed = Set(task.AdditionalTags, MergeTags(task.AdditionalTags, change.addTags)) || changed;
  }
  if (change.due) changed = Set(task.DueDate, *change.due) || changed;
  if (!changed) return false;
  task.Pristine = false;
  const bool frontOnly = !change.todo && !change.contexts && !change.projects &&
                         change.addContexts.empty() && change.addProjects.empty() &&
                         change.addTags.empty() && !change.tags && !change.due;
  if (wasPristine && frontOnly) KeepTheRestOfTheLine(body, task);
  return true;
}

TaskChange ChangeFromTypedText(std::string_view text) {
  TaskChange change;
  const TodoTask typed = DecodeTaskLine(text);
  change.todo = typed.Todo;
  if (typed.Completed) {
    change.completed = true;
    change.completedOn = typed.CompletedDate;
    change.completedOnTyped = !typed.CompletedDate.empty();
  }
  if (!typed.Priority.empty()) change.priority = std::string(typed.Priority.view());
  if (!typed.CreatedDate.empty()) change.createdDate = typed.CreatedDate;
  change.addContexts = typed.Contexts;
  change.addProjects = typed.Projects;
  change.addTags = typed.AdditionalTags;
  if (!typed.DueDate.empty()) change.due = typed.DueDate;
  return change;
}

TaskChange ChangeBetween(const TodoTask& before, const TodoTask& after) {
  TaskChange change;
  if (before.Todo != after.Todo) change.todo = after.Todo;
  if (before.Completed != after.Completed || before.CompletedDate != after.CompletedDate) {
    change.completed = after.Completed;
    change.completedOn = after.CompletedDate;
    // The date the other program wrote goes on the twin as it stands.
    change.completedOnTyped = !after.CompletedDate.empty();
  }
  if (before.Priority != after.Priority) change.priority = std::string(after.Priority.view());
  if (before.CreatedDate != after.CreatedDate) change.createdDate = after.CreatedDate;
  if (before.Contexts != after.Contexts) change.contexts = after.Contexts;
  if (before.Projects != after.Projects) change.projects = after.Projects;
  if (before.AdditionalTags != after.AdditionalTags) change.tags = after.AdditionalTags;
  if (before.DueDate != after.DueDate) change.due = after.DueDate;
  return change;
}

std::string_view Describe(const TaskChange& change) {
  if (change.todo) return "edit";
  if (change.completed) return *change.completed ? "complete" : "reopen";
  if (change.priority) return "priority";
  if (change.contexts) return "contexts";
  if (change.projects) return "projects";
  if (change.due) return "due date";
  return "change";
}

bool SameFields(const TodoTask& a, const TodoTask& b) {
  return a.Todo == b.Todo && a.Completed == b.Completed && a.CompletedDate == b.CompletedDate &&
         a.Priority == b.Priority && a.CreatedDate == b.CreatedDate && a.DueDate == b.DueDate &&
         a.Contexts == b.Contexts && a.Projects == b.Projects &&
         a.AdditionalTags == b.AdditionalTags;
}

}  // namespace tasks
