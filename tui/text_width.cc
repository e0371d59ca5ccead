#include "tui/text_width.h"

#include <utf8proc.h>

namespace tui {
namespace {

// Stands in for a control character or a byte that is not UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// The conventional base for showing a combining mark that has nothing to combine with.
constexpr std::string_view kMarkBase = "\xE2\x97\x8C";  // U+25CC

// Characters that a terminal acts on instead of drawing: C0, DEL, C1, and the Unicode line
// and paragraph separators, which some terminals take as a line break.
bool IsControl(utf8proc_int32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool IsMark(utf8proc_int32_t cp) {
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return true;
    default:
      return false;
  }
}

// A cluster as the terminal draws it: the width of its first character (combining marks,
// variation selectors and joined emoji ride on it).
Grapheme MakeCluster(std::string_view source, utf8proc_int32_t first) {
  int w = utf8proc_charwidth(first);
  if (w >= 2) return Grapheme{source, source, 2, false};
  if (w == 1) return Grapheme{source, source, 1, false};
  // A mark with no base before it would merge into whatever cell precedes it on screen.
  if (IsMark(first)) return Grapheme{kMarkBase, source, 1, true};
  // Format characters (zero width space, joiners, direction marks): nothing to draw.
  return Grapheme{source, source, 0, false};
}

}  // namespace

void ForEachGrapheme(std::string_view utf8, const std::function<bool(const Grapheme&)>& fn) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const size_t n = utf8.size();
  size_t start = 0;             // where the open cluster begins
  utf8proc_int32_t first = -1;  // its first character; -1 when no cluster is open
  utf8proc_int32_t prev = -1;
  utf8proc_int32_t state = 0;
  size_t i = 0;
  while (i < n) {
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t len = utf8proc_iterate(bytes + i, utf8proc_ssize_t(n - i), &cp);
    if (len <= 0 || IsControl(cp)) {
      if (first >= 0 && !fn(MakeCluster(utf8.substr(start, i - start), first))) return;
      first = -1;
      state = 0;
      // An invalid sequence is replaced byte by byte, so that what follows it is kept.
      size_t used = len <= 0 ? 1 : size_t(len);
      if (!fn(Grapheme{kReplacement, utf8.substr(i, used), 1, true})) return;
      i += used;
      continue;
    }
    if (first >= 0 && utf8proc_grapheme_break_stateful(prev, cp, &state)) {
      if (!fn(MakeCluster(utf8.substr(start, i - start), first))) return;
      first = -1;
      state = 0;
    }
    if (first < 0) {
      first = cp;
      start = i;
    }
    prev = cp;
    i += size_t(len);
  }
  if (first >= 0) fn(MakeCluster(utf8.substr(start, n - start), first));
}

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  ForEachGrapheme(utf8, [&](const Grapheme& g) {
    width += g.width;
    return true;
  });
  return width;
}

}  // namespace tui
