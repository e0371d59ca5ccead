#include "fuzz/round_trip.h"

#include <algorithm>

#include "tasks/byte_classes.h"
#include "tasks/date.h"

namespace tvk_fuzz {
namespace {

using tasks::IsSpaceByte;

bool SpaceAt(std::string_view text, size_t i) {
  return i < text.size() && IsSpaceByte(text[i]);
}

size_t SkipSpaces(std::string_view text, size_t i) {
  while (SpaceAt(text, i)) ++i;
  return i;
}

// "(X)" at `i`, X a capital letter.
bool PriorityAt(std::string_view text, size_t i) {
  return i + 3 <= text.size() && text[i] == '(' && text[i + 1] >= 'A' && text[i + 1] <= 'Z' &&
         text[i + 2] == ')';
}

// A date that reads at `i`, and whitespace after it.
bool DateAt(std::string_view text, size_t i) {
  return i + 10 < text.size() && SpaceAt(text, i + 10) && tasks::ReadFieldDate(text.substr(i, 10));
}

// Whether the text begins with what the front of a line reads as a field: "x" and blanks,
// a priority with blanks or a date after it (glued or not), or a date.
bool BeginsWithAField(std::string_view text) {
  if (text.starts_with('x') && (SpaceAt(text, 1) || PriorityAt(text, 1))) return true;
  if (PriorityAt(text, 0)) return SpaceAt(text, 3) || DateAt(text, 3);
  return DateAt(text, 0);
}

// "dddd-dd-dd" at `i`: the shape the priority pattern's "x DATE" alternative asks, read or not.
bool DateShapeAt(std::string_view text, size_t i) {
  if (i + 10 > text.size()) return false;
  for (size_t k = 0; k < 10; ++k) {
    const char c = text[i + k];
    if (k == 4 || k == 7 ? c != '-' : (c < '0' || c > '9')) return false;
  }
  return true;
}

}  // namespace

std::string_view RoundTripExemption(const tasks::TodoTask& task, std::string_view encoded) {
  const std::string_view trimmed = tasks::TrimLine(encoded);
  if (encoded.ends_with(' ') || trimmed.empty() || trimmed.starts_with('#')) {
    return "the line ends in a space or reads as no task";
  }
  if (task.Completed && task.CompletedDate.empty() && task.Priority.empty() &&
      !task.CreatedDate.empty()) {
    return "a creation date after x reads as the completion date";
  }
  // The markers go after the description, with a space before each.
  const bool markers = !task.Contexts.empty() || !task.Projects.empty() ||
                       !task.AdditionalTags.empty() || !task.DueDate.empty();
  const std::string todo = markers ? task.Todo + " " : task.Todo;
  if (BeginsWithAField(todo)) {
    return "the description begins with a field";
  }
  // Written right after "x ", a date glued to a priority or to a date that reads
  // ("x 2024-02-20(A) t", "x 2024-03-010001-11-01 t") reads as the "x DATE" forms of the
  // priority and creation-date patterns, which allow no blank before the field.
  if (task.Completed && task.CompletedDate.empty() && task.Priority.empty() &&
      task.CreatedDate.empty() && DateShapeAt(todo, 0) &&
      ((PriorityAt(todo, 10) && SpaceAt(todo, 13)) || DateAt(todo, 10))) {
    return "the description begins with a date glued to a field";
  }
  return "";
}

std::vector<std::string> TagWords(const tasks::TodoTask& task) {
  std::vector<std::string> words;
  for (const auto& [key, value] : task.AdditionalTags) {
    words.push_back(std::string(key) + ":" + std::string(value));
  }
  if (!task.DueDate.empty()) words.push_back("due:" + tasks::FormatDate(task.DueDate));
  std::sort(words.begin(), words.end());
  return words;
}

std::vector<std::string> TagWordsOfLine(std::string_view line) {
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    const size_t start = SkipSpaces(line, i);
    i = start;
    while (i < line.size() && !IsSpaceByte(line[i])) ++i;
    const std::string_view word = line.substr(start, i - start);
    // ([\w-]+):(\w\S*)
    size_t key = 0;
    while (key < word.size() && tasks::IsTagKeyByte(word[key])) ++key;
    if (key > 0 && key + 1 < word.size() && word[key] == ':' && tasks::IsWordByte(word[key + 1])) {
      words.emplace_back(word);
    }
  }
  std::sort(words.begin(), words.end());
  return words;
}

}  // namespace tvk_fuzz
