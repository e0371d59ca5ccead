// DecodeTaskLine: the line format read by hand, byte by byte.
//
// It follows DecodeTaskLineWithPatterns step for step and must give the same record or the
// same error for every input; only the matching is done without the regular-expression
// engine, which made decoding a large list slow. Each matcher below names the pattern it
// stands for. The patterns are simple enough that the first match RE2 would pick can be
// found directly:
//   - the alternatives of an anchored pattern are tried in their written order, the first
//     that leads to a whole match wins (leftmost-first);
//   - every run of \s or \S in them is followed by a byte outside that class, so a greedy
//     run never gives bytes back and simply takes all it can;
//   - the unanchored marker patterns start at the start of the text or at the start of a
//     whitespace run (a match can only begin where "(^|\s+)" can), and a run that fails
//     fails from any of its bytes.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/line_format.h"

namespace tasks {
namespace {

constexpr size_t kDateLength = 10;  // YYYY-MM-DD

size_t SkipSpaces(std::string_view text, size_t i) {
  while (i < text.size() && IsSpaceByte(text[i])) ++i;
  return i;
}

size_t SkipNonSpaces(std::string_view text, size_t i) {
  while (i < text.size() && !IsSpaceByte(text[i])) ++i;
  return i;
}

bool HasSpaceAt(std::string_view text, size_t i) {
  return i < text.size() && IsSpaceByte(text[i]);
}

// \d{4}-\d{2}-\d{2}
bool HasDateShapeAt(std::string_view text, size_t i) {
  static constexpr std::string_view kShape = "dddd-dd-dd";
  if (i + kShape.size() > text.size()) return false;
  for (size_t k = 0; k < kShape.size(); ++k) {
    const char c = text[i + k];
    if (kShape[k] == 'd' ? !IsDigitByte(c) : c != kShape[k]) return false;
  }
  return true;
}

// \([A-Z]\)
bool HasPriorityAt(std::string_view text, size_t i) {
  return i + 3 <= text.size() && text[i] == '(' && IsUpperByte(text[i + 1]) && text[i + 2] == ')';
}

// "x " at the start, as the alternatives of the priority and creation-date patterns write it.
bool StartsWithXSpace(std::string_view text) {
  return text.size() >= 2 && text[0] == 'x' && text[1] == ' ';
}

// A match of an anchored pattern: its length from the start of the text and the group the
// decoder reads (a date or the priority letter).
struct PrefixMatch {
  size_t length;
  std::string_view group;
};

// ^x\s+
std::optional<size_t> MatchCompletion(std::string_view text) {
  if (text.empty() || text[0] != 'x' || !HasSpaceAt(text, 1)) return std::nullopt;
  return SkipSpaces(text, 1);
}

// \s*(\d{4}-\d{2}-\d{2})\s+ from `i`: the tail that the date patterns share.
std::optional<PrefixMatch> MatchDateTail(std::string_view text, size_t i) {
  i = SkipSpaces(text, i);
  if (!HasDateShapeAt(text, i) || !HasSpaceAt(text, i + kDateLength)) return std::nullopt;
  return PrefixMatch{SkipSpaces(text, i + kDateLength), text.substr(i, kDateLength)};
}

// ^x\s*(\d{4}-\d{2}-\d{2})\s+
std::optional<PrefixMatch> MatchCompletionDate(std::string_view text) {
  if (text.empty() || text[0] != 'x') return std::nullopt;
  return MatchDateTail(text, 1);
}

// ^(x|x \d{4}-\d{2}-\d{2}|)\s*\(([A-Z])\)\s+
std::optional<PrefixMatch> MatchPriority(std::string_view text) {
  auto tail = [text](size_t i) -> std::optional<PrefixMatch> {
    i = SkipSpaces(text, i);
    if (!HasPriorityAt(text, i) || !HasSpaceAt(text, i + 3)) return std::nullopt;
    return PrefixMatch{SkipSpaces(text, i + 3), text.substr(i + 1, 1)};
  };
  if (!text.empty() && text[0] == 'x') {
    if (auto match = tail(1)) return match;
  }
  if (StartsWithXSpace(text) && HasDateShapeAt(text, 2)) {
    if (auto match = tail(2 + kDateLength)) return match;
  }
  return tail(0);
}

// ^(\([A-Z]\)|x \d{4}-\d{2}-\d{2} \([A-Z]\)|x \([A-Z]\)|x \d{4}-\d{2}-\d{2}|)
//  \s*(\d{4}-\d{2}-\d{2})\s+
std::optional<PrefixMatch> MatchCreationDate(std::string_view text) {
  constexpr size_t kAfterXDate = 2 + kDateLength;
  if (HasPriorityAt(text, 0)) {
    if (auto match = MatchDateTail(text, 3)) return match;
  }
  if (StartsWithXSpace(text) && HasDateShapeAt(text, 2) && text.size() > kAfterXDate &&
      text[kAfterXDate] == ' ' && HasPriorityAt(text, kAfterXDate + 1)) {
    if (auto match = MatchDateTail(text, kAfterXDate + 4)) return match;
  }
  if (StartsWithXSpace(text) && HasPriorityAt(text, 2)) {
    if (auto match = MatchDateTail(text, 5)) return match;
  }
  if (StartsWithXSpace(text) && HasDateShapeAt(text, 2)) {
    if (auto match = MatchDateTail(text, kAfterXDate)) return match;
  }
  return MatchDateTail(text, 0);
}

// One match of an unanchored marker pattern: where it begins and ends in the text (the
// whitespace before the marker included) and the groups the decoder reads.
struct MarkerMatch {
  size_t begin;
  size_t end;
  std::string_view word;   // the context or project word, or the tag key
  std::string_view value;  // the tag value
};

// Finds the first match that begins at or after `from` (0, or where a previous match
// ended). `body` matches what follows "(^|\s+)" at a position and gives its end and groups.
template <typename Body>
std::optional<MarkerMatch> FindMarker(std::string_view text, size_t from, Body body) {
  size_t i = from;
  if (i == 0 && !HasSpaceAt(text, 0)) {
    if (auto match = body(size_t(0))) return MarkerMatch{0, match->end, match->word, match->value};
  }
  while (i < text.size()) {
    if (!IsSpaceByte(text[i])) {
      ++i;
      continue;
    }
    const size_t run_end = SkipSpaces(text, i);
    if (auto match = body(run_end)) return MarkerMatch{i, match->end, match->word, match->value};
    i = run_end;
  }
  return std::nullopt;
}

// What the body of a marker pattern gives: where the match ends, and its groups.
struct BodyMatch {
  size_t end;
  std::string_view word;
  std::string_view value;
};

// (^|\s+)<sigil>(\S+), for contexts ("@") and projects ("+").
std::optional<MarkerMatch> FindWordMarker(std::string_view text, size_t from, char sigil) {
  return FindMarker(text, from, [text, sigil](size_t i) -> std::optional<BodyMatch> {
    if (i >= text.size() || text[i] != sigil || i + 1 >= text.size() || IsSpaceByte(text[i + 1])) {
      return std::nullopt;
    }
    const size_t end = SkipNonSpaces(text, i + 1);
    return BodyMatch{end, text.substr(i + 1, end - i - 1), {}};
  });
}

// (^|\s+)([\w-]+):(\w\S*)
std::optional<MarkerMatch> FindTag(std::string_view text, size_t from) {
  return FindMarker(text, from, [text](size_t i) -> std::optional<BodyMatch> {
    size_t key_end = i;
    while (key_end < text.size() && IsTagKeyByte(text[key_end])) ++key_end;
    if (key_end == i || key_end + 1 >= text.size() || text[key_end] != ':' ||
        !IsWordByte(text[key_end + 1])) {
      return std::nullopt;
    }
    const size_t end = SkipNonSpaces(text, key_end + 1);
    return BodyMatch{end, text.substr(i, key_end - i), text.substr(key_end + 1, end - key_end - 1)};
  });
}

// Calls `on_match` for every match of a finder, left to right without overlap.
template <typename Finder, typename OnMatch>
void ForEachMarker(std::string_view text, Finder find, OnMatch on_match) {
  size_t from = 0;
  while (std::optional<MarkerMatch> match = find(text, from)) {
    on_match(*match);
    from = match->end;  // never empty: every match holds at least its marker byte
  }
}

template <typename Finder>
std::string RemoveMarkers(const std::string& text, Finder find) {
  std::string kept;
  size_t copied = 0;
  ForEachMarker(text, find, [&](const MarkerMatch& match) {
    kept.append(text, copied, match.begin - copied);
    copied = match.end;
  });
  kept.append(text, copied);
  return kept;
}

std::vector<std::string> UniqueSortedWords(std::string_view text, char sigil) {
  std::vector<std::string> words;
  ForEachMarker(
      text, [sigil](std::string_view t, size_t from) { return FindWordMarker(t, from, sigil); },
      [&](const MarkerMatch& match) { words.emplace_back(match.word); });
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

void RemovePrefix(std::string& text, std::optional<size_t> length) {
  if (length) text.erase(0, *length);
}

std::optional<size_t> LengthOf(const std::optional<PrefixMatch>& match) {
  if (!match) return std::nullopt;
  return match->length;
}

}  // namespace

Result<TodoTask> DecodeTaskLine(std::string_view line) {
  TodoTask task;
  task.Original = std::string(TrimLine(line));
  task.Todo = task.Original;
  const std::string_view original = task.Original;

  if (MatchCompletion(original)) {
    task.Completed = true;
    if (std::optional<PrefixMatch> match = MatchCompletionDate(original)) {
      Result<Date> date = ParseDate(match->group);
      if (!date) return date.error();
      task.CompletedDate = *date;
    }
    RemovePrefix(task.Todo, LengthOf(MatchCompletionDate(task.Todo)));
    RemovePrefix(task.Todo, MatchCompletion(task.Todo));
  }

  if (std::optional<PrefixMatch> match = MatchPriority(original)) {
    task.Priority = std::string(match->group);
    RemovePrefix(task.Todo, LengthOf(MatchPriority(task.Todo)));
  }

  if (std::optional<PrefixMatch> match = MatchCreationDate(original)) {
    Result<Date> date = ParseDate(match->group);
    if (!date) return date.error();
    task.CreatedDate = *date;
    RemovePrefix(task.Todo, LengthOf(MatchCreationDate(task.Todo)));
  }

  for (const char sigil : {'@', '+'}) {
    auto find = [sigil](std::string_view text, size_t from) {
      return FindWordMarker(text, from, sigil);
    };
    if (!find(original, 0)) continue;
    (sigil == '@' ? task.Contexts : task.Projects) = UniqueSortedWords(original, sigil);
    task.Todo = RemoveMarkers(task.Todo, find);
  }

  if (FindTag(original, 0)) {
    std::optional<Error> due_error;
    ForEachMarker(original, FindTag, [&](const MarkerMatch& match) {
      if (due_error) return;
      if (match.word == "due") {
        Result<Date> date = ParseDate(match.value);
        if (!date) {
          due_error = date.error();
          return;
        }
        task.DueDate = *date;
      } else {
        task.AdditionalTags[std::string(match.word)] = std::string(match.value);
      }
    });
    if (due_error) return *due_error;
    task.Todo = RemoveMarkers(task.Todo, FindTag);
  }

  task.Todo = std::string(TrimDescription(task.Todo));
  return task;
}

}  // namespace tasks
