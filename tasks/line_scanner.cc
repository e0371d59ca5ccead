// DecodeTaskLine: the line format read by hand, byte by byte.
//
// It follows the reference decoder of the tests and fuzz targets (DecodeTaskLineWithPatterns,
// tests/reference/) step for step and must give the same record for every input; only the
// matching is done without the regular-expression engine, which made decoding a large list
// slow. Each matcher below names the pattern it stands for. The patterns are simple enough
// that the first match RE2 would pick can be found directly:
//   - the alternatives of an anchored pattern are tried in their written order, the first
//     that leads to a whole match wins (leftmost-first);
//   - every run of \s or \S in them is followed by a byte outside that class, so a greedy
//     run never gives bytes back and simply takes all it can.
//
// The three marker patterns need one pass over the words of the line, not one pass each:
//   - "(^|\s+)" lets a match begin only at the start of the text or of a whitespace run, and
//     every marker body ends with \S+ or \S*, so a match always takes one whole word (a run
//     of \S) with the whitespace before it; which pattern a word matches depends on the word
//     alone (its first bytes);
//   - cutting a marker takes only the whitespace before it, so the word after it keeps its
//     own whitespace (or, at the start, is at the start): removing contexts, then projects,
//     then tags from the description cuts exactly the marker words with the whitespace
//     before each, whichever pass they fall to;
//   - the prefix steps (completion, priority, creation date) only ever cut the front of the
//     description up to the end of a whitespace run, so the description is always a tail
//     of the line that starts at a word.

#include "tasks/line_scanner.h"

#include <algorithm>
#include <cstddef>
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

// A tag word: ([\w-]+):(\w\S*) from the word's first byte.
struct Tag {
  std::string_view key;
  std::string_view value;
};

std::optional<Tag> SplitTag(std::string_view word) {
  size_t key_end = 0;
  while (key_end < word.size() && IsTagKeyByte(word[key_end])) ++key_end;
  if (key_end == 0 || key_end + 1 >= word.size() || word[key_end] != ':' ||
      !IsWordByte(word[key_end + 1])) {
    return std::nullopt;
  }
  return Tag{word.substr(0, key_end), word.substr(key_end + 1)};
}

// @(\S+) or \+(\S+): the sigil and at least one more byte.
bool IsWordMarker(std::string_view word, char sigil) {
  return word.size() >= 2 && word[0] == sigil;
}

void RemovePrefix(std::string_view& text, std::optional<size_t> length) {
  if (length) text.remove_prefix(*length);
}

std::optional<size_t> LengthOf(const std::optional<PrefixMatch>& match) {
  if (!match) return std::nullopt;
  return match->length;
}

// The words, unique and in ascending byte order, as the record holds them.
WordList UniqueSorted(std::vector<std::string_view>& words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return WordList(words);
}

// Reads the front of the trimmed line (completion, priority, creation date) into the task and
// gives where the description starts: the description is always a tail of the line (see the
// top of this file).
size_t ReadFront(std::string_view original, TodoTask& task) {
  std::string_view todo = original;

  // A completion date that does not read is where the description starts.
  bool description_started = false;
  if (MatchCompletion(original)) {
    task.Completed = true;
    if (std::optional<PrefixMatch> match = MatchCompletionDate(original)) {
      if (std::optional<Date> date = ReadFieldDate(match->group)) {
        task.CompletedDate = *date;
        RemovePrefix(todo, match->length);
      } else {
        description_started = true;
      }
    }
    RemovePrefix(todo, MatchCompletion(todo));
  }

  if (!description_started) {
    if (std::optional<PrefixMatch> match = MatchPriority(original)) {
      task.Priority = match->group;
      RemovePrefix(todo, LengthOf(MatchPriority(todo)));
    }
    // A creation date that does not read stays in the description.
    if (std::optional<PrefixMatch> match = MatchCreationDate(original)) {
      if (std::optional<Date> date = ReadFieldDate(match->group)) {
        task.CreatedDate = *date;
        RemovePrefix(todo, LengthOf(MatchCreationDate(todo)));
      }
    }
  }
  return original.size() - todo.size();
}

}  // namespace

std::string_view LineBody(std::string_view line) {
  const std::string_view trimmed = TrimLine(line);
  TodoTask front;
  return trimmed.substr(ReadFront(trimmed, front));
}

WordKind KindOfWord(std::string_view word) {
  if (IsWordMarker(word, '@')) return WordKind::Context;
  if (IsWordMarker(word, '+')) return WordKind::Project;
  if (SplitTag(word)) return WordKind::Tag;
  return WordKind::Text;
}

std::string_view TagKeyOf(std::string_view word) {
  if (KindOfWord(word) != WordKind::Tag) return {};
  return SplitTag(word)->key;
}

void LineScanner::Decode(std::string_view line, TodoTask& task, TextArena* text) {
  if (text != nullptr) {
    text->Assign(task.Original, TrimLine(line));
  } else {
    task.Original = TrimLine(line);
  }
  const std::string_view original = task.Original;
  const size_t todo_start = ReadFront(original, task);
  // Markers: every word of the line is read for its values, and the marker words of the
  // description are cut from it with the whitespace before them.
  cut_.clear();
  contexts_.clear();
  projects_.clear();
  tags_.clear();
  std::optional<size_t> due;  // the last due tag with a date, which becomes DueDate
  for (size_t i = 0; i < original.size();) {
    const size_t space_start = i;
    const size_t word_start = SkipSpaces(original, i);
    i = SkipNonSpaces(original, word_start);
    if (word_start == i) break;
    const std::string_view word = original.substr(word_start, i - word_start);
    if (IsWordMarker(word, '@')) {
      contexts_.push_back(word.substr(1));
    } else if (IsWordMarker(word, '+')) {
      projects_.push_back(word.substr(1));
    } else if (std::optional<Tag> tag = SplitTag(word)) {
      if (tag->key == "due") {
        if (std::optional<Date> date = ReadFieldDate(tag->value)) {
          task.DueDate = *date;
          due = tags_.size();
        }
      }
      tags_.emplace_back(tag->key, tag->value);
    } else {
      continue;
    }
    if (word_start >= todo_start)
      cut_.push_back({word_start == todo_start ? word_start : space_start, i});
  }
  if (!contexts_.empty()) task.Contexts = UniqueSorted(contexts_);
  if (!projects_.empty()) task.Projects = UniqueSorted(projects_);
  if (due) tags_.erase(tags_.begin() + std::ptrdiff_t(*due));
  if (!tags_.empty()) task.AdditionalTags = TagMap(tags_);

  // What remains of the description, trimmed, copied once at its exact length.
  kept_.clear();
  size_t from = todo_start;
  for (const Span& cut : cut_) {
    if (cut.begin > from) kept_.push_back({from, cut.begin});
    from = cut.end;
  }
  if (from < original.size()) kept_.push_back({from, original.size()});
  size_t first = 0;
  size_t last = kept_.size();
  while (first < last && kept_[first].begin < kept_[first].end &&
         IsSpaceByte(original[kept_[first].begin])) {
    if (++kept_[first].begin == kept_[first].end) ++first;
  }
  while (first < last && IsSpaceByte(original[kept_[last - 1].end - 1])) {
    if (--kept_[last - 1].end == kept_[last - 1].begin) --last;
  }
  size_t length = 0;
  for (size_t k = first; k < last; ++k) length += kept_[k].end - kept_[k].begin;
  if (last - first == 1) {
    task.Todo = std::string(original.substr(kept_[first].begin, length));
  } else if (length > 0) {
    std::string text(length, '\0');
    char* out = text.data();
    for (size_t k = first; k < last; ++k) {
      out = std::copy(original.begin() + kept_[k].begin, original.begin() + kept_[k].end, out);
    }
    task.Todo = std::move(text);
  }
}

TodoTask DecodeTaskLine(std::string_view line) {
  LineScanner scanner;
  TodoTask task;
  scanner.Decode(line, task);
  return task;
}

}  // namespace tasks
