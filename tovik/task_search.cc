#include "tovik/task_search.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "tasks/line_format.h"

namespace tovik {
namespace {

constexpr std::array<char, 128> MakeAsciiLower() {
  std::array<char, 128> lower{};
  for (int c = 0; c < 128; ++c) lower[size_t(c)] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower;
}
constexpr std::array<char, 128> kAsciiLower = MakeAsciiLower();

// Unicode case folding of UTF-8 text; bytes that are not UTF-8 stay as they are.
void FoldUnicode(std::string_view text, std::string& out) {
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(text.data()), utf8proc_ssize_t(text.size()),
      &folded, utf8proc_option_t(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
  if (length < 0) {
    out.assign(text);
  } else {
    out.assign(reinterpret_cast<const char*>(folded), size_t(length));
  }
  std::free(folded);
}

// Folds the text into `out`: by the ASCII table while the bytes are ASCII, the Unicode way
// when any is not.
void Fold(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 128) {
      FoldUnicode(text, out);
      return;
    }
    out[i] = kAsciiLower[c];
  }
}

}  // namespace

TaskSearch::TaskSearch(std::string_view text) {
  ::tovik::Fold(text, needle_);
}

std::string_view TaskSearch::Fold(std::string_view line) {
  ::tovik::Fold(line, folded_);
  return folded_;
}

bool TaskSearch::Matches(const tasks::TodoTask& task) {
  if (needle_.empty()) return true;
  std::string_view line;
  if (task.Pristine) {
    line = task.ReadLine();
  } else {
    encoded_ = tasks::EncodeTaskLine(task);
    line = encoded_;
  }
  const std::string_view folded = Fold(line);
  return memmem(folded.data(), folded.size(), needle_.data(), needle_.size()) != nullptr;
}

std::optional<TaskSearch::Found> TaskSearch::Next(const tasks::TodoTaskList& list, int64_t after) {
  const size_t n = list.size();
  if (n == 0) return std::nullopt;
  const size_t start = after < 0 || size_t(after) >= n ? 0 : size_t(after) + 1;
  for (size_t step = 0; step < n; ++step) {
    const size_t i = (start + step) % n;
    if (Matches(*list[i])) return Found{i, i < start};
  }
  return std::nullopt;
}

}  // namespace tovik
