#include "tasks/typed_text.h"

#include <algorithm>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/due_date_text.h"
#include "tasks/line_scanner.h"
#include "tasks/line_words.h"

namespace tasks {

WordList TypedWords(std::string_view typed, char sigil) {
  std::vector<std::string_view> words;
  auto separates = [](char c) { return c == ',' || IsSpaceByte(c); };
  for (size_t at = 0; at < typed.size();) {
    while (at < typed.size() && separates(typed[at])) ++at;
    size_t end = at;
    while (end < typed.size() && !separates(typed[end])) ++end;
    std::string_view word = typed.substr(at, end - at);
    at = end;
    if (!word.empty() && word.front() == sigil) word.remove_prefix(1);
    if (word.empty() || std::find(words.begin(), words.end(), word) != words.end()) continue;
    words.push_back(word);
  }
  return WordList(words);
}

std::string TypedDueDates(std::string_view typed, Date today) {
  // Each due: word in words becomes its date where it stands ("due:+3" is no tag as typed:
  // a tag's value starts with a letter, a digit or "_").
  std::string text;
  std::string_view last;  // the value of the last due: tag, once written as a date
  int count = 0;
  for (size_t at = 0; at < typed.size();) {
    size_t start = at;
    while (at < typed.size() && IsSpaceByte(typed[at])) ++at;
    text += typed.substr(start, at - start);
    start = at;
    while (at < typed.size() && !IsSpaceByte(typed[at])) ++at;
    std::string word(typed.substr(start, at - start));
    if (word.starts_with("due:") && word.size() > 4) {
      const std::string_view value = std::string_view(word).substr(4);
      // A date as written stays as written; only words become dates.
      if (!ParseDate(value).ok()) {
        if (Result<Date> due = ParseDueDate(value, today); due.ok() && !due->empty()) {
          word = "due:" + FormatDate(*due);
        }
      }
    }
    text += word;
  }
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && IsSpaceByte(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsSpaceByte(text[at])) ++at;
    const std::string_view word = std::string_view(text).substr(start, at - start);
    if (TagKeyOf(word) != "due") continue;
    last = word.substr(4);
    ++count;
  }
  if (count < 2) return text;
  // Blanks around the typed text are the prompt's, not the line's: the words are what count.
  return ReplaceDueWord(TrimLine(text), std::string(last));
}

}  // namespace tasks
