#include "tui/text_width.h"

#include <utf8proc.h>

namespace tui {
namespace {

// Stands in for a control character or a byte that is not UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// The conventional base for showing a combining mark that has nothing to combine with.
constexpr std::string_view kMarkBase = "\xE2\x97\x8C";  // U+25CC
constexpr std::string_view kTabShown = " ";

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

bool IsRegionalIndicator(utf8proc_int32_t cp) {
  return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

// Where a cluster's later character starts a piece of its own: an emoji after a joiner or a
// skin tone (both wide), a flag's second letter.
bool StartsPiece(utf8proc_int32_t cp) {
  return utf8proc_charwidth(cp) >= 2 || IsRegionalIndicator(cp);
}

int PieceWidth(utf8proc_int32_t cp) {
  return utf8proc_charwidth(cp) >= 2 ? 2 : 1;
}

// Calls fn(start, cp) for each character of a valid UTF-8 text.
template <typename Fn>
void ForEachCodePoint(std::string_view utf8, Fn fn) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t len = utf8proc_iterate(bytes + i, utf8proc_ssize_t(utf8.size() - i), &cp);
    if (len <= 0) return;
    fn(i, cp);
    i += size_t(len);
  }
}

// A cluster as the terminal draws it: the width of its first character (combining marks,
// variation selectors and joiners ride on it), and that of each later piece.
Grapheme MakeCluster(std::string_view source, utf8proc_int32_t first) {
  int w = utf8proc_charwidth(first);
  if (w <= 0) {
    // A mark with no base before it would merge into whatever cell precedes it on screen.
    if (IsMark(first)) return Grapheme{kMarkBase, source, 1, true};
    // Format characters (zero width space, joiners, direction marks): nothing to draw.
    return Grapheme{source, source, 0, false};
  }
  Grapheme g{source, source, w >= 2 ? 2 : 1, false};
  // Most clusters are one character: only longer ones can hold more pieces.
  if (source.size() > 4) {
    bool firstSeen = false;
    ForEachCodePoint(source, [&](size_t, utf8proc_int32_t cp) {
      if (firstSeen && StartsPiece(cp)) {
        g.width += PieceWidth(cp);
        ++g.pieces;
      }
      firstSeen = true;
    });
  }
  return g;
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
      // An invalid sequence is replaced byte by byte, so that what follows it is kept. A tab
      // is a gap between words: it shows as one.
      size_t used = len <= 0 ? 1 : size_t(len);
      std::string_view shown = cp == '\t' ? kTabShown : kReplacement;
      if (!fn(Grapheme{shown, utf8.substr(i, used), 1, true})) return;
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

void ForEachPiece(const Grapheme& g, const std::function<void(std::string_view, int)>& fn) {
  if (g.pieces <= 1) {
    fn(g.text, g.width);
    return;
  }
  size_t start = 0;
  int width = 0;
  ForEachCodePoint(g.text, [&](size_t at, utf8proc_int32_t cp) {
    if (at > 0 && StartsPiece(cp)) {
      fn(g.text.substr(start, at - start), width);
      start = at;
      width = PieceWidth(cp);
    } else if (at == 0) {
      width = PieceWidth(cp);
    }
  });
  fn(g.text.substr(start), width);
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
