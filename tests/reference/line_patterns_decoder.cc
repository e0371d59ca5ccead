#include "tests/reference/line_patterns_decoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/date.h"
#include "tests/reference/line_patterns.h"

namespace tasks_reference {
namespace {

using re2::StringPiece;
using tasks::Date;
using tasks::ReadFieldDate;
using tasks::TagMap;
using tasks::TodoTask;
using tasks::WordList;

// Every match of `re` in `text`, left to right without overlap; `groups` receives the
// captures of each match (group 0 is the whole match). None of the line patterns can
// match the empty text, so each search starts where the previous match ended.
template <typename OnMatch>
void ForEachMatch(const RE2& re, std::string_view text, OnMatch on_match) {
  const int group_count = re.NumberOfCapturingGroups() + 1;
  std::vector<StringPiece> groups(group_count);
  const StringPiece whole(text.data(), text.size());
  size_t pos = 0;
  while (pos <= text.size() &&
         re.Match(whole, pos, text.size(), RE2::UNANCHORED, groups.data(), group_count)) {
    on_match(groups);
    const size_t end = size_t(groups[0].data() - text.data()) + groups[0].size();
    pos = end > pos ? end : pos + 1;
  }
}

// The text with every match of `re` cut out.
std::string RemoveAll(const RE2& re, const std::string& text) {
  std::string kept;
  size_t copied = 0;
  ForEachMatch(re, text, [&](const std::vector<StringPiece>& groups) {
    const size_t start = size_t(groups[0].data() - text.data());
    kept.append(text, copied, start - copied);
    copied = start + groups[0].size();
  });
  kept.append(text, copied);
  return kept;
}

bool Matches(const RE2& re, std::string_view text, StringPiece* groups = nullptr,
             int group_count = 0) {
  return re.Match(StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED, groups,
                  group_count);
}

std::string_view View(StringPiece piece) {
  return {piece.data(), piece.size()};
}

// The words captured by group 2 of every match: unique, ascending byte order.
WordList MarkerWords(const RE2& re, std::string_view text) {
  std::vector<std::string_view> words;
  ForEachMatch(re, text, [&](const std::vector<StringPiece>& groups) {
    words.emplace_back(View(groups[2]));
  });
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return WordList(words);
}

}  // namespace

TodoTask DecodeTaskLineWithPatterns(std::string_view line) {
  const LinePatterns& patterns = GetLinePatterns();
  TodoTask task;
  task.Original = tasks::TrimLine(line);
  task.Todo = std::string(task.Original.view());
  const std::string_view original = task.Original;

  // A completion date that does not read (see ReadFieldDate) is where the description
  // starts: no priority or creation date can come after it.
  bool description_started = false;
  if (Matches(patterns.completion, original)) {
    task.Completed = true;
    StringPiece groups[2];
    if (Matches(patterns.completionDate, original, groups, 2)) {
      if (std::optional<Date> date = ReadFieldDate(View(groups[1]))) {
        task.CompletedDate = *date;
      } else {
        description_started = true;
      }
    }
    if (!description_started) task.Todo = RemoveAll(patterns.completionDate, task.Todo);
    task.Todo = RemoveAll(patterns.completion, task.Todo);
  }

  if (!description_started) {
    if (StringPiece groups[3]; Matches(patterns.priority, original, groups, 3)) {
      task.Priority = View(groups[2]);
      task.Todo = RemoveAll(patterns.priority, task.Todo);
    }
    // A creation date that does not read stays in the description.
    if (StringPiece groups[3]; Matches(patterns.creationDate, original, groups, 3)) {
      if (std::optional<Date> date = ReadFieldDate(View(groups[2]))) {
        task.CreatedDate = *date;
        task.Todo = RemoveAll(patterns.creationDate, task.Todo);
      }
    }
  }

  if (Matches(patterns.context, original)) {
    task.Contexts = MarkerWords(patterns.context, original);
    task.Todo = RemoveAll(patterns.context, task.Todo);
  }

  if (Matches(patterns.project, original)) {
    task.Projects = MarkerWords(patterns.project, original);
    task.Todo = RemoveAll(patterns.project, task.Todo);
  }

  if (Matches(patterns.tag, original)) {
    std::vector<TagMap::value_type> tags;
    std::optional<size_t> due;  // the last due tag with a date, which becomes DueDate
    ForEachMatch(patterns.tag, original, [&](const std::vector<StringPiece>& groups) {
      const std::string_view key = View(groups[2]);
      const std::string_view value = View(groups[3]);
      if (key == "due") {
        if (std::optional<Date> date = ReadFieldDate(value)) {
          task.DueDate = *date;
          due = tags.size();
        }
      }
      tags.emplace_back(key, value);
    });
    if (due) tags.erase(tags.begin() + std::ptrdiff_t(*due));
    task.AdditionalTags = TagMap(std::move(tags));
    task.Todo = RemoveAll(patterns.tag, task.Todo);
  }

  task.Todo = std::string(tasks::TrimDescription(task.Todo));
  return task;
}

}  // namespace tasks_reference
