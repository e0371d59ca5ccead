/*
 * Edits a task by rewriting its text line and reading the result back, so the record and its line
 * cannot drift apart. ApplyChange performs the change twice, once on the line's words and once on
 * a copy of the record's fields, and accepts the new line only when both agree or when the text
 * was typed. The other functions build, translate or name a change. For a twin, ChangeForTwin
 * needs the task both before and after the edit, so the first task is changed before its twin.
 */
#include "tasks/task_change.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/line_format.h"
#include "tasks/line_scanner.h"
#include "tasks/line_words.h"

namespace tasks {
namespace {

// Exactly one byte, so "B" passes while "b", "AB" and an empty text do not.
bool IsPriorityLetter(std::string_view priority) {
  return priority.size() == 1 && priority[0] >= 'A' && priority[0] <= 'Z';
}

// The words unique and in ascending byte order, as a decoded task holds them.
WordList UniqueSorted(const WordList& given) {
  // Sorting comes first because std::unique drops only neighbours that are equal: "b a b" becomes
  // "a b b", then "a b".
  std::vector<std::string_view> words(given.begin(), given.end());
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return WordList(words);
}

// Orders by key and then value, where TagMap orders by key alone: "k:2 k:1" and "k:1 k:2" come out
// equal, but "k:1 k:1" still differs from "k:1". The pairs are views into `tags`, which must
// outlive the result.
std::vector<TagMap::value_type> SortedTags(const TagMap& tags) {
  std::vector<TagMap::value_type> sorted(tags.begin(), tags.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

TagMap WithoutDueTags(const TagMap& tags) {
  std::vector<TagMap::value_type> kept;
  for (const TagMap::value_type& tag : tags) {
    if (tag.first != "due") kept.push_back(tag);
  }
  return TagMap(std::move(kept));
}

void SetCompletion(const TaskChange& change, TodoTask& task) {
  if (!*change.completed) {
    task.Completed = false;
    task.CompletedDate = Date{};
    return;
  }
  // Completing a task that is already complete keeps the date it has, unless a date was typed.
  if (task.Completed && !change.completedOnTyped) return;
  task.Completed = true;
  task.CompletedDate = Date{};
  if (change.completedOnTyped || !task.CreatedDate.empty()) task.CompletedDate = change.completedOn;
}

bool SameFront(const TodoTask& a, const TodoTask& b) {
  return a.Completed == b.Completed && a.CompletedDate == b.CompletedDate &&
         a.Priority == b.Priority && a.CreatedDate == b.CreatedDate;
}

// Whether the line read as `read` gives what the change asked for: the tags are compared as
// a set, since where the kept and the new ones stand depends on the line.
bool ReadsAs(const TodoTask& read, const TodoTask& asked) {
  // Taking over the asked tags makes SameFields pass on them, since it compares tags in order; the
  // sorted comparison then decides on them.
  TodoTask same = read;
  same.AdditionalTags = asked.AdditionalTags;
  return SameFields(same, asked) &&
         SortedTags(read.AdditionalTags) == SortedTags(asked.AdditionalTags);
}

}  // namespace

Result<bool> ApplyChange(const TaskChange& change, TodoTask& task) {
  const std::string read = TaskLine(task);
  const std::string_view line = TrimLine(read);
  // `line`, `body` and `front` are views into `read`, so `read` must stay unmodified to the end;
  // the distance between the two starts is the number of bytes trimmed in front.
  const size_t lead = size_t(line.data() - read.data());
  const std::string_view body = LineBody(line);
  const std::string_view front = line.substr(0, line.size() - body.size());

  // The task as the change asks for it, field by field, to hold the new line against.
  TodoTask asked = task;
  // Any other text leaves the priority as it was and is not an error.
  if (change.priority && (change.priority->empty() || IsPriorityLetter(*change.priority))) {
    asked.Priority = CompactText(*change.priority);
  }
  // Before the completion: whether a completion date is needed depends on it.
  if (change.createdDate) asked.CreatedDate = *change.createdDate;
  if (change.completed) SetCompletion(change, asked);

  // Each step below works on the words the previous one left, and sets the same request in
  // `asked`.
  std::string words(body);
  if (change.body) words = TrimLine(*change.body);
  if (change.todo) {
    words = ReplaceDescription(words, *change.todo);
    asked.Todo = TrimDescription(*change.todo);
  }
  if (change.contexts) {
    words = ReplaceMarkerWords(words, '@', *change.contexts);
    asked.Contexts = UniqueSorted(*change.contexts);
  }
  if (change.projects) {
    words = ReplaceMarkerWords(words, '+', *change.projects);
    asked.Projects = UniqueSorted(*change.projects);
  }
  if (change.tags) {
    words = ReplaceTagWords(words, *change.tags);
    std::vector<TagMap::value_type> tags(change.tags->begin(), change.tags->end());
    // The task's own due tags are carried over, because a change of tags does not cover them:
    // "due" and "k:1" changed to "k:2" gives "due" and "k:2".
    for (const TagMap::value_type& tag : asked.AdditionalTags) {
      if (tag.first == "due") tags.push_back(tag);
    }
    asked.AdditionalTags = TagMap(std::move(tags));
  }
  if (change.due) {
    words = ReplaceDueWord(words, change.due->empty() ? "" : FormatDate(*change.due));
    asked.DueDate = *change.due;
    asked.AdditionalTags = WithoutDueTags(asked.AdditionalTags);
  }

  // A front that stays keeps its bytes too.
  std::string changed = SameFront(asked, task) ? std::string(front) : EncodeTaskFront(asked);
  changed += words;
  changed = std::string(TrimLine(changed));
  // Returns before decoding, so a change that asks for what the line already says leaves the
  // record untouched.
  if (changed == line) return false;
  TodoTask after = DecodeTaskLine(changed);
  // Typed text is read as the line rule reads it; any other change must read as asked.
  if (!change.body && !ReadsAs(after, asked)) {
    return Error{"the changed line would read back as another task"};
  }
  // These belong to the record's place in its list and file, not to the trimmed line, so decoding
  // cannot supply them.
  after.ID = task.ID;
  after.End = task.End;
  after.Preamble = task.Preamble;
  after.Pristine = true;
  if (read.size() != line.size()) {
    after.Raw = read.substr(0, lead) + changed + read.substr(lead + line.size());
  }
  // Assigned last, so a failure above leaves the caller's task as it was.
  task = std::move(after);
  return true;
}

TaskChange ChangeFromTypedText(std::string_view text) {
  TaskChange change;
  change.body = std::string(text);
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
  if (before.AdditionalTags != after.AdditionalTags) {
    // Due tags stay out because ApplyChange keeps those of the task it changes.
    change.tags = WithoutDueTags(after.AdditionalTags);
  }
  if (before.DueDate != after.DueDate) change.due = after.DueDate;
  return change;
}

TaskChange ChangeForTwin(const TaskChange& change, const TodoTask& before, const TodoTask& after,
                         const TodoTask& twin) {
  // Typed text replaces the whole body, so it suits only a twin with the same body. If "Call Bob
  // @home" became "Call Ann @home", a twin "Call Bob @work" takes just the description and keeps
  // @work.
  if (!change.body || TaskBody(twin) == TaskBody(before)) return change;
  return ChangeBetween(before, after);
}

// The first match names the whole change, so completing and setting a due date together reads
// "complete"; a change of only tags or the creation date reads "change".
std::string_view Describe(const TaskChange& change) {
  if (change.body || change.todo) return "edit";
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
