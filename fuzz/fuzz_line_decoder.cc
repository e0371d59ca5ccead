// The line decoder under fuzzing: the hand-written scanner against the RE2 patterns, and
// what encoding a decoded record and decoding it again may and may not change.
//
// Re-encoding is not a fixpoint in general, because nothing in a description is escaped:
//   - the prefix removals work on the shrinking description while the tests read the
//     whole line, so a description can keep a leading "(A) " or date that the encoder then
//     puts where it reads as a priority or date ('x  2024-03-01 (A) t'); such a date may
//     even be impossible, so the encoded line fails to decode;
//   - a date 0001-01-01 taken out of the description that way is the empty date and
//     vanishes, and the whitespace after a lifted priority or date becomes one space;
//   - a completed task with a creation date but no completion date is written "x DATE ...",
//     which reads back with that date as the completion date;
//   - a record with an empty description and no markers encodes with a trailing space that
//     the line trim then cuts, taking the "x", priority or date before it along;
//   - a date that a pattern found glued to the one before it ('x 2024-03-010024-03-01 t'
//     has the creation date 0024-03-01) is not removed from the description, which then
//     holds it twice once encoded; and an emptied description adds a space before the
//     markers. So the line may grow.
// What does hold, and is asserted here: the markers (contexts, projects, tags, due date)
// always come back unchanged; every other field comes back unless the encoded line ends in
// a space; the description only loses bytes at its front; a failure names a date that was
// in the description; and repeating encode and decode settles on a fixpoint.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/task_difference.h"
#include "tasks/line_format.h"

namespace tvk_fuzz {
namespace {

using tasks::DecodeTaskLine;
using tasks::DecodeTaskLineWithPatterns;
using tasks::Result;
using tasks::TodoTask;

// Decodes with the scanner and the patterns; they must give the same record or the same
// error.
Result<TodoTask> DecodeBothWays(std::string_view line) {
  Result<TodoTask> scanned = DecodeTaskLine(line);
  const Result<TodoTask> reference = DecodeTaskLineWithPatterns(line);
  // Built only on failure: the fuzzer runs this for every input.
  auto where = [line] { return "line " + ShowBytes(line) + ": "; };
  if (scanned.ok() != reference.ok()) {
    Fail(where() + (scanned.ok() ? "only the patterns fail: " + reference.error().message
                                 : "only the scanner fails: " + scanned.error().message));
  }
  if (!scanned.ok()) {
    if (scanned.error() != reference.error()) {
      Fail(where() + "errors differ: scanner " + ShowBytes(scanned.error().message) +
           " vs patterns " + ShowBytes(reference.error().message));
    }
    return scanned;
  }
  if (const std::string differs = TaskDifference(*scanned, *reference); !differs.empty()) {
    Fail(where() + "scanner vs patterns: " + differs);
  }
  return scanned;
}

// An encoded line can only fail to decode on a date that came from the description: every
// date the encoder writes itself reads back.
void CheckFailureCameFromTodo(const TodoTask& task, const std::string& line,
                              const tasks::Error& error) {
  static constexpr std::string_view kPrefix = "invalid date \"";
  const std::string& message = error.message;
  const bool names_todo_date =
      message.size() == kPrefix.size() + 11 && message.starts_with(kPrefix) &&
      message.ends_with('"') &&
      task.Todo.find(message.substr(kPrefix.size(), 10)) != std::string::npos;
  if (!names_todo_date) {
    Fail("encoded line " + ShowBytes(line) + " fails with " + ShowBytes(message) +
         ", which is not a date of the description; record: " + DescribeTask(task));
  }
}

// What one encode-and-decode round keeps of `before`, whose encoded line is `line`.
void CheckFieldsKept(const TodoTask& before, const std::string& line, const TodoTask& after) {
  auto fail = [&](const std::string& what) {
    Fail("encoded line " + ShowBytes(line) + " " + what + "; before: " + DescribeTask(before) +
         "; after: " + DescribeTask(after));
  };
  if (after.Contexts != before.Contexts || after.Projects != before.Projects ||
      after.AdditionalTags != before.AdditionalTags || after.DueDate != before.DueDate) {
    fail("changes the markers");
  }
  // A line with a trailing space loses what stood before it to the line trim (see above).
  if (line.ends_with(' ')) return;
  if (before.Completed && !after.Completed) fail("loses the completion");
  if (!before.Priority.empty() && after.Priority != before.Priority) fail("changes the priority");
  if (!before.CompletedDate.empty() && after.CompletedDate != before.CompletedDate) {
    fail("changes the completion date");
  }
  if (!before.CreatedDate.empty()) {
    // "x DATE" with nothing between reads DATE as the completion date.
    const bool read_as_completion =
        before.Completed && before.CompletedDate.empty() && before.Priority.empty();
    const tasks::Date read_back = read_as_completion ? after.CompletedDate : after.CreatedDate;
    if (read_back != before.CreatedDate) fail("changes the creation date");
  }
  if (!before.Todo.ends_with(after.Todo)) fail("changes the description other than at its front");
}

// Encodes and decodes until the line stays the same.
void CheckReencoding(const TodoTask& decoded) {
  TodoTask task = decoded;
  std::string line = tasks::EncodeTaskLine(task);
  // A round that changes the line takes the front of the description into a field, drops
  // a date or a space, or moves a date to where it reads otherwise; a handful of rounds
  // settle every line seen so far, and this bound is generous.
  const size_t max_rounds = 2 * line.size() + 2;
  for (size_t round = 0;; ++round) {
    Result<TodoTask> again = DecodeBothWays(line);
    if (!again.ok()) {
      CheckFailureCameFromTodo(task, line, again.error());
      return;
    }
    CheckFieldsKept(task, line, *again);
    std::string next = tasks::EncodeTaskLine(*again);
    if (next == line) return;
    if (round == max_rounds) {
      Fail("re-encoding " + ShowBytes(tasks::EncodeTaskLine(decoded)) + " never settles");
    }
    task = std::move(again).value();
    line = std::move(next);
  }
}

}  // namespace
}  // namespace tvk_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  tasks::Result<tasks::TodoTask> decoded = tvk_fuzz::DecodeBothWays(line);
  if (decoded.ok()) tvk_fuzz::CheckReencoding(*decoded);
  return 0;
}
