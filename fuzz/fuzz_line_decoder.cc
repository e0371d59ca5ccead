// The line decoder under fuzzing: the hand-written scanner against the RE2 patterns, and
// what encoding a decoded record and decoding it again gives.
//
// Every line decodes. Nothing the line holds as a tag is lost: the record's tags and due
// date are the tag words of the line, every one, repeats included. A record comes back the
// same from its canonical line, every decoded field but Original, unless RoundTripExemption
// names a reason the format cannot write it back. Then re-encoding is not a fixpoint at
// once, because nothing in a description is escaped:
//   - the prefix removals work on the shrinking description while the tests read the
//     whole line, so a description can keep a leading "(A) " or date that the encoder then
//     puts where it reads as a priority or date ('x  2024-03-01 (A) t');
//   - a completed task with a creation date but no completion date is written "x DATE ...",
//     which reads back with that date as the completion date;
//   - a record with an empty description and no markers encodes with a trailing space that
//     the line trim then cuts, taking the "x", priority or date before it along.
// What does hold for those, and is asserted here: the markers (contexts, projects, tags, due
// date) always come back unchanged; every other field comes back unless the encoded line
// ends in a space; the description only loses bytes at its front; and repeating encode and
// decode settles on a fixpoint.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/round_trip.h"
#include "fuzz/task_difference.h"
#include "tasks/line_format.h"
#include "tests/reference/line_patterns_decoder.h"

namespace tvk_fuzz {
namespace {

using tasks::TodoTask;

std::string ShowWords(const std::vector<std::string>& words) {
  std::string out = "[";
  for (const std::string& word : words) out += (out.size() > 1 ? " " : "") + ShowBytes(word);
  return out + "]";
}

// Decodes with the scanner and the patterns; they must give the same record, which holds
// every tag word of the line.
TodoTask DecodeBothWays(std::string_view line) {
  TodoTask scanned = tasks::DecodeTaskLine(line);
  const TodoTask reference = tasks_reference::DecodeTaskLineWithPatterns(line);
  // Built only on failure: the fuzzer runs this for every input.
  auto where = [line] { return "line " + ShowBytes(line) + ": "; };
  if (const std::string differs = TaskDifference(scanned, reference); !differs.empty()) {
    Fail(where() + "scanner vs patterns: " + differs);
  }
  if (TagWords(scanned) != TagWordsOfLine(line)) {
    Fail(where() + "tags " + ShowWords(TagWords(scanned)) + " but the line has " +
         ShowWords(TagWordsOfLine(line)));
  }
  return scanned;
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
  if (const std::string_view exemption = RoundTripExemption(before, line); exemption.empty()) {
    TodoTask same_original = after;
    same_original.Original = before.Original;
    if (const std::string differs = TaskDifference(before, same_original); !differs.empty()) {
      fail("reads back as another record: " + differs);
    }
    return;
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
  // A round that changes the line takes the front of the description into a field, or
  // drops a space; a handful of rounds settle every line seen so far, and this bound is
  // generous.
  const size_t max_rounds = 2 * line.size() + 2;
  for (size_t round = 0;; ++round) {
    TodoTask again = DecodeBothWays(line);
    CheckFieldsKept(task, line, again);
    std::string next = tasks::EncodeTaskLine(again);
    if (next == line) return;
    if (round == max_rounds) {
      Fail("re-encoding " + ShowBytes(tasks::EncodeTaskLine(decoded)) + " never settles");
    }
    task = std::move(again);
    line = std::move(next);
  }
}

}  // namespace
}  // namespace tvk_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  tvk_fuzz::CheckReencoding(tvk_fuzz::DecodeBothWays(line));
  return 0;
}
