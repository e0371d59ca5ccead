#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tasks/date.h"
#include "tasks/result.h"
#include "tasks/tag_map.h"
#include "tasks/todo_task.h"
#include "tasks/word_list.h"

namespace tasks {

// What one command changes in a task: each field it names is set, every other field stays
// as it is. The same change is applied to a task and to its twin in the other list, so a
// twin whose other fields differ keeps them (completing a task must not copy its contexts
// over the twin's). A change is made to the task's line, word by word: the words it does
// not name stay where they are, byte for byte, and the task is then what the line reads as.
struct TaskChange {
  // Replaces the line after its front (the description with its markers) as typed; the
  // front stays, and the new line is read as any line is.
  std::optional<std::string> body;
  // The description's words; the markers among them stay where they are.
  std::optional<std::string> todo;

  // Completing gives a task with a creation date a completion date (the format reads the
  // first date after "x" as the completion date, so a creation date alone would be taken
  // for one); a task without a creation date is completed without a date, unless the date
  // was given. Reopening drops the completion date.
  std::optional<bool> completed;
  Date completedOn;               // the day, when the change completes a task
  bool completedOnTyped = false;  // the date was given: it goes on any task

  // Only a letter "A".."Z" is set; an empty text removes the priority.
  std::optional<std::string> priority;
  std::optional<Date> createdDate;

  // Replace the task's contexts or projects (without sigils): the new words stand where the
  // first old one stood, or at the end.
  std::optional<WordList> contexts;
  std::optional<WordList> projects;
  // Replaces the task's tags, the due: tags aside.
  std::optional<TagMap> tags;

  // Replaces the due word in place, or adds one; an empty date removes every due: word.
  std::optional<Date> due;

  bool empty() const {
    return !body && !todo && !completed && !priority && !createdDate && !contexts && !projects &&
           !tags && !due;
  }
};

// Applies the change to the task's line and gives whether the line changed. The changed task
// is the record its new line reads as, kept Pristine with that line (and the blanks and line
// end that surrounded the old one). A change whose words would read back as something other
// than asked (a word taken from the start of the line bares a date behind it) changes nothing
// and fails.
Result<bool> ApplyChange(const TaskChange& change, TodoTask& task);

// What a text typed into the edit prompt sets: the line after the task's front.
TaskChange ChangeFromTypedText(std::string_view text);

// The change that makes `after` of `before`: every field in which they differ, set as
// `after` has it (a completion with the date `after` has). Another program's change of a
// task reaches its twin this way, as a command's change would.
TaskChange ChangeBetween(const TodoTask& before, const TodoTask& after);

// The change that a command's change of a task (from `before` to `after`) makes to its twin:
// the same, except that a twin whose line reads otherwise after its front than the task's
// did takes only the fields that changed, in its own words.
TaskChange ChangeForTwin(const TaskChange& change, const TodoTask& before, const TodoTask& after,
                         const TodoTask& twin);

// What the change does, for a notice: "complete", "edit", "due date", ...
std::string_view Describe(const TaskChange& change);

// Equal in everything a line holds: description, completion and its date, priority,
// creation and due date, contexts, projects and tags. (Not the ID or how the line was read.)
bool SameFields(const TodoTask& a, const TodoTask& b);

}  // namespace tasks
