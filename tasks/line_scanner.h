#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tasks/text_arena.h"
#include "tasks/todo_task.h"

namespace tasks {

// The hand-written decoder behind DecodeTaskLine. It keeps its scratch space from one line
// to the next, so a loader that decodes a whole file with one scanner allocates nothing per
// line beyond the fields of the record itself.
class LineScanner {
 public:
  // Fills `task`, a fresh record as TodoTask{} leaves it, from one line without its line
  // end, as DecodeTaskLine does; its Original goes to `text` when given.
  void Decode(std::string_view line, TodoTask& task, TextArena* text = nullptr);

 private:
  // Bytes of the original line: a marker cut out of the description, or a piece kept.
  struct Span {
    size_t begin;
    size_t end;
  };

  std::vector<Span> cut_;
  std::vector<Span> kept_;
  std::vector<std::string_view> contexts_;
  std::vector<std::string_view> projects_;
  std::vector<TagMap::value_type> tags_;  // key and value, as read
};

// The line, trimmed, from where its description starts: without the completion, priority and
// creation date in front, as the decoder reads them.
std::string_view LineBody(std::string_view line);

// What one word (a run of non-blanks) of a line is to the decoder.
enum class WordKind { Text, Context, Project, Tag };
WordKind KindOfWord(std::string_view word);

// The key of a tag word ("due" of "due:2024-01-05"); empty for any other word.
std::string_view TagKeyOf(std::string_view word);

}  // namespace tasks
