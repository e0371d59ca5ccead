#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tasks/date.h"
#include "tasks/todo_task.h"

namespace tovik {

// Which tasks a pane's filter lets through. The text is words split at blanks, and a task
// must match every one:
//   @ctx   a context of the task, the whole word (@phone is not @phones)
//   +proj  a project of the task, the whole word
//   text   the task's line as written (as / looks at it), anywhere in it
//   -word  any of the above turned round: the task must not match it
// All of them ignore case, the Unicode way (see FoldCase): contexts typed on a phone come
// capitalised as often as not, and / ignores case too. A lone "-", "@" or "+" is text.
//
// The words are read once; matching a task allocates nothing (scratch space is kept), so a
// filter goes through a list of a million tasks at about the cost of a search.
class TaskFilter {
 public:
  explicit TaskFilter(std::string_view text);

  // No words: every task matches.
  bool empty() const { return terms_.empty(); }
  // The words, joined with one blank.
  const std::string& text() const { return text_; }

  bool Matches(const tasks::TodoTask& task);

 private:
  enum class Kind { Text, Context, Project };
  struct Term {
    Kind kind = Kind::Text;
    bool exclude = false;
    std::string folded;  // the word without its signs, case-folded
  };

  // Whether one of the words, folded, equals the term's word.
  bool HasWord(const tasks::WordList& words, const std::string& folded);

  std::vector<Term> terms_;  // contexts and projects first: they cost no folding of the line
  std::string text_;
  std::string encoded_;  // scratch: a changed task's line
  std::string folded_;   // scratch: the task's line, folded
  std::string word_;     // scratch: a context or project beyond ASCII, folded
};

// Whether the task waits: a t: (threshold) tag holds a date after `today`. A value that is
// no date makes no task wait.
bool Waiting(const tasks::TodoTask& task, tasks::Date today);

}  // namespace tovik
