#include "tasks/line_words.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/line_scanner.h"

namespace tasks {
namespace {

// One word of the body with the blanks before it (none before the first).
struct Word {
  std::string space;
  std::string text;
};

using Words = std::vector<Word>;

Words Split(std::string_view body) {
  Words words;
  size_t i = 0;
  while (i < body.size()) {
    const size_t start = i;
    while (i < body.size() && IsSpaceByte(body[i])) ++i;
    const size_t word = i;
    while (i < body.size() && !IsSpaceByte(body[i])) ++i;
    if (word == i) break;  // blanks at the end
    words.push_back(
        {std::string(body.substr(start, word - start)), std::string(body.substr(word, i - word))});
  }
  if (!words.empty()) words.front().space.clear();
  return words;
}

std::string Join(const Words& words) {
  std::string body;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) body += words[i].space.empty() ? std::string(" ") : words[i].space;
    body += words[i].text;
  }
  return body;
}

// Removes the words `goes` picks and puts `added` where the first of them stood, or at the
// end. The first added word takes the blanks of the word it stands for.
template <typename Goes>
std::string Replace(std::string_view body, Goes goes, const std::vector<std::string>& added) {
  Words words = Split(body);
  Words kept;
  std::optional<size_t> at;
  std::string space = " ";
  for (Word& word : words) {
    if (goes(word.text)) {
      if (!at) {
        at = kept.size();
        space = word.space;
      }
      continue;
    }
    kept.push_back(std::move(word));
  }
  Words inserted;
  for (const std::string& text : added) {
    inserted.push_back({inserted.empty() ? space : std::string(" "), text});
  }
  const size_t where = at ? *at : kept.size();
  kept.insert(kept.begin() + std::ptrdiff_t(where), inserted.begin(), inserted.end());
  return Join(kept);
}

}  // namespace

std::string ReplaceMarkerWords(std::string_view body, char sigil, const WordList& words) {
  const WordKind kind = sigil == '@' ? WordKind::Context : WordKind::Project;
  auto goes = [kind](std::string_view word) { return KindOfWord(word) == kind; };
  // `had` looks into these words, so they must outlive it.
  const Words split = Split(body);
  std::vector<std::string_view> had;
  for (const Word& word : split) {
    if (goes(word.text)) had.push_back(std::string_view(word.text).substr(1));
  }
  std::vector<std::string_view> want(words.begin(), words.end());
  std::vector<std::string> added;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::find(want.begin(), want.begin() + std::ptrdiff_t(i), want[i]) ==
        want.begin() + std::ptrdiff_t(i)) {
      added.push_back(sigil + std::string(want[i]));
    }
  }
  std::sort(had.begin(), had.end());
  had.erase(std::unique(had.begin(), had.end()), had.end());
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  if (had == want) return std::string(body);
  return Replace(body, goes, added);
}

std::string ReplaceDueWord(std::string_view body, std::string_view value) {
  auto goes = [](std::string_view word) { return TagKeyOf(word) == "due"; };
  std::vector<std::string> added;
  if (!value.empty()) added.push_back("due:" + std::string(value));
  return Replace(body, goes, added);
}

std::string ReplaceTagWords(std::string_view body, const TagMap& tags) {
  auto goes = [](std::string_view word) {
    const std::string_view key = TagKeyOf(word);
    return !key.empty() && key != "due";
  };
  std::vector<std::string> had;
  for (const Word& word : Split(body)) {
    if (goes(word.text)) had.push_back(word.text);
  }
  std::vector<std::string> added;
  for (const auto& [key, value] : tags)
    added.push_back(std::string(key) + ":" + std::string(value));
  if (had == added) return std::string(body);
  return Replace(body, goes, added);
}

std::string ReplaceDescription(std::string_view body, std::string_view todo) {
  Words words = Split(body);
  const Words want = Split(TrimDescription(todo));
  std::vector<size_t> text;  // the description's words, as indexes into `words`
  for (size_t i = 0; i < words.size(); ++i) {
    if (KindOfWord(words[i].text) == WordKind::Text) text.push_back(i);
  }
  // The blanks between two words of the description are its own (a marker between them
  // goes with its own blanks): they must match too.
  auto same = [&](size_t had, size_t wanted) {
    const Word& a = words[text[had]];
    const Word& b = want[wanted];
    return a.text == b.text && (had == 0 || wanted == 0 || a.space == b.space);
  };
  const size_t n = text.size();
  const size_t m = want.size();
  size_t front = 0;
  while (front < n && front < m && same(front, front)) ++front;
  size_t back = 0;
  while (back < n - front && back < m - front && same(n - 1 - back, m - 1 - back)) ++back;
  if (front == n && front == m) return std::string(body);

  Words inserted(want.begin() + std::ptrdiff_t(front), want.end() - std::ptrdiff_t(back));
  size_t where;
  if (front < n - back) {
    where = text[front];
    if (front == 0 && !inserted.empty()) inserted.front().space = words[where].space;
  } else if (front > 0) {
    where = text[front - 1] + 1;
  } else if (back > 0) {
    where = text[n - back];
  } else {
    where = 0;
  }
  // The first shared word at the end follows the new words with the blanks it has there.
  if (back > 0 && m - back > 0) words[text[n - back]].space = want[m - back].space;
  Words result;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == where) result.insert(result.end(), inserted.begin(), inserted.end());
    const bool replaced =
        std::find(text.begin() + std::ptrdiff_t(front), text.end() - std::ptrdiff_t(back), i) !=
        text.end() - std::ptrdiff_t(back);
    if (!replaced) result.push_back(words[i]);
  }
  if (where >= words.size()) result.insert(result.end(), inserted.begin(), inserted.end());
  if (!result.empty() && !result.front().space.empty() && where == 0) result.front().space.clear();
  return Join(result);
}

}  // namespace tasks
