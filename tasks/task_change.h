#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tasks/date.h"
#include "tasks/tag_map.h"
#include "tasks/todo_task.h"
#include "tasks/word_list.h"

namespace tasks {

// What one command changes in a task: each field it names is set, every other field stays
// as it is. The same change is applied to a task and to its twin in the other list, so a
// twin whose other fields differ keeps them (completing a task must not copy its contexts
// over the twin's).
struct TaskChange {
  std::optional<std::string> todo;

  // Completing gives a task with a creation date a completion date (the format reads the
  // first date after "x" as the completion date, so a creation date alone would be taken
  // for one); a task without a creation date is completed without a date, unless the date
  // was typed. Reopening drops the completion date.
  std::optional<bool> completed;
  Date completedOn;               // the day, when the change completes a task
  bool completedOnTyped = false;  // the user wrote this date: it goes on any task

  // Only a letter "A".."Z" is set; an empty text removes the priority.
  std::optional<std::string> priority;
  std::optional<Date> createdDate;

  // Replace the task's own (no repeats, in byte order, as a read task holds them).
  std::optional<WordList> contexts;
  std::optional<WordList> projects;
  // Added to the task's own (no repeats; a tag is repeated only with another value).
  WordList addContexts;
  WordList addProjects;
  TagMap addTags;
  // Replaces the task's tags (before addTags are added).
  std::optional<TagMap> tags;

  // Replaces the due date; an empty date removes it.
  std::optional<Date> due;

  bool empty() const {
    return !todo && !completed && !priority && !createdDate && !contexts && !projects &&
           addContexts.empty() && addProjects.empty() && addTags.empty() && !tags && !due;
  }
};

// Applies the change to the task and gives whether any field changed. A changed task is
// written from its fields, except that a change of its front only (completion, priority,
// creation date) keeps the rest of the line as written (its new Original, still Pristine).
// Its line end stays its own.
bool ApplyChange(const TaskChange& change, TodoTask& task);

// What a text typed for a task's description sets: the text is read as a line of a list
// file, its description replaces the task's, its contexts, projects and tags are added, and
// a due date, completion, priority or creation date written in it is set. A completion typed
// without a date is dated by whoever applies the change.
TaskChange ChangeFromTypedText(std::string_view text);

// The change that makes `after` of `before`: every field in which they differ, set as
// `after` has it (a completion with the date `after` has). Another program's change of a
// task reaches its twin this way, as a command's change would.
TaskChange ChangeBetween(const TodoTask& before, const TodoTask& after);

// What the change does, for a notice: "complete", "edit", "due date", ...
std::string_view Describe(const TaskChange& change);

// Equal in everything a line holds: description, completion and its date, priority,
// creation and due date, contexts, projects and tags. (Not the ID or how the line was read.)
bool SameFields(const TodoTask& a, const TodoTask& b);

}  // namespace tasks
