#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tasks/compact_text.h"
#include "tasks/date.h"
#include "tasks/tag_map.h"
#include "tasks/word_list.h"

namespace tasks {

// How a line of a list file ends. Unset: the task came from no line of this file (typed in,
// copied from the other list), and takes its list's NewLineEnd when written. None and Cr
// only end the last line of a file (nothing, or a bare carriage return): it keeps that
// ending while it stays last, so that a save leaves it as the other program wrote it.
enum class LineEnd : uint8_t { Unset, Lf, CrLf, None, Cr };

// The line end a line is written with when another line follows it: a last line's ending
// must then end a line, as a carriage return alone does not.
constexpr LineEnd FollowedEnd(LineEnd end, LineEnd listEnd) {
  switch (end) {
    case LineEnd::Unset:
    case LineEnd::None:
      return listEnd;
    case LineEnd::Cr:
      return LineEnd::CrLf;
    case LineEnd::Lf:
    case LineEnd::CrLf:
      break;
  }
  return end;
}

// The line end written for a line, `last` when nothing follows it in the file.
constexpr LineEnd WrittenEnd(LineEnd end, LineEnd listEnd, bool last) {
  if (last && (end == LineEnd::None || end == LineEnd::Cr)) return end;
  return FollowedEnd(end, listEnd);
}

// The bytes of a line end; Unset gives a line feed.
constexpr std::string_view LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::CrLf:
      return "\r\n";
    case LineEnd::None:
      return "";
    case LineEnd::Cr:
      return "\r";
    case LineEnd::Unset:
    case LineEnd::Lf:
      break;
  }
  return "\n";
}

// One task as decoded from one todo.txt line. A list keeps a record for each of up to
// millions of lines, so the fields that are short or empty for most tasks are held in
// one-word compact forms rather than in std::string, std::vector and std::map.
struct TodoTask {
  int64_t ID = 0;         // number within its own list; never written to a file
  CompactText Original;   // the line as read, trimmed; empty for typed-in tasks
  std::string Todo;       // the description with every marker taken out
  CompactText Priority;   // "A".."Z", or empty
  WordList Projects;      // without "+", unique, ascending byte order
  WordList Contexts;      // without "@", unique, ascending byte order
  TagMap AdditionalTags;  // every key:value tag but the due date, a key's repeats included
  Date CreatedDate;
  Date DueDate;
  Date CompletedDate;
  bool Completed = false;

  // What a lossless save needs to give back untouched lines exactly as they were read.
  // Pristine stays true until a command changes the task; a pristine task is written back
  // as read (or as a command that changed only the front of the line rewrote Original), any
  // other one with EncodeTaskLine. Either way the line ends with End, the line
  // end of the line it was read from (see WrittenEnd). Raw is the line without its line
  // end when it differs from Original (surrounding blanks); empty otherwise. Preamble holds
  // the comment and blank lines that stood just before the task, each with its own line end.
  // (Pristine and End sit beside Completed so that the flags share one word of the record.)
  bool Pristine = false;
  LineEnd End = LineEnd::Unset;
  CompactText Raw;
  CompactText Preamble;

  // The line as it was read (Raw, or Original when Raw is empty).
  std::string_view ReadLine() const { return Raw.empty() ? Original.view() : Raw.view(); }
};

// A list holds a record for each of up to millions of lines: besides the description, ten
// words, the three dates and the flags sharing two of them.
static_assert(sizeof(TodoTask) == sizeof(std::string) + 10 * sizeof(uint64_t));

}  // namespace tasks
