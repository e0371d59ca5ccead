/*
 * Parses inline tags into styled runs in one pass, gathering text until a tag changes the
 * attributes, and escapes text against that parse.
 */
#include "tui/markup.h"

#include <optional>

namespace tui {

namespace {

std::optional<Attr> TagAttr(char c) {
  switch (c) {
    case 'b':
      return Attr::Bold;
    case 'i':
      return Attr::Italic;
    case 'u':
      return Attr::Underline;
    case 'd':
      return Attr::Dim;
    case 'r':
      return Attr::Reverse;
    case '-':
      return Attr::None;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<StyledRun> ParseMarkup(std::string_view text) {
  std::vector<StyledRun> runs;
  Attr attrs = Attr::None;
  std::string pending;
  // Must run before attrs changes, as pending belongs to the old attributes; "[b][i]x" gives one
  // run, with no empty one before it.
  auto flush = [&] {
    if (!pending.empty()) runs.push_back(StyledRun{std::move(pending), attrs});
    pending.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '[') {
      pending.push_back(c);
      ++i;
      continue;
    }
    // Tested before the tags, so "[[b]" gives the text "[b]".
    if (i + 1 < text.size() && text[i + 1] == '[') {
      pending.push_back('[');
      i += 2;
      continue;
    }
    if (i + 2 < text.size() && text[i + 2] == ']') {
      if (std::optional<Attr> a = TagAttr(text[i + 1])) {
        flush();
        attrs = *a == Attr::None ? Attr::None : (attrs | *a);
        i += 3;
        continue;
      }
    }
    // Of an unknown tag such as "[x]" only the bracket is taken here; the rest follows as plain
    // text.
    pending.push_back(c);
    ++i;
  }
  flush();
  return runs;
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    if (c == '[') out.push_back('[');
  }
  return out;
}

}  // namespace tui
