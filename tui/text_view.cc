/*
 * Turns styled text into lines of cells and draws them in a widget. Layout cuts the runs into
 * glyphs, gathers those of one source line, and wraps or copies them through a LineBuilder into
 * the result. Glyphs only view the text of the runs, while finished lines own copies, so the runs
 * must live until the layout returns but no longer. Drawing lays the text out again each time, at
 * the current inner width.
 */
#include "tui/text_view.h"

#include <algorithm>

#include "tui/text_width.h"

namespace tui {

namespace {

// One character with its attributes, as the wrapping sees it.
struct Glyph {
  std::string_view text;
  int width = 0;
  Attr attrs = Attr::None;
  // A tab counts too: ForEachGrapheme hands it over as a single space.
  bool blank() const { return text == " "; }
};

class LineBuilder {
 public:
  explicit LineBuilder(std::vector<TextLine>& out) : out_(out) {}

  int width() const { return line_.width; }
  bool empty() const { return line_.runs.empty(); }
  void Add(const Glyph& g) {
    // Neighbours with equal attributes share a run, even when they came from different input runs.
    if (line_.runs.empty() || line_.runs.back().attrs != g.attrs) {
      line_.runs.push_back(StyledRun{std::string(), g.attrs});
    }
    line_.runs.back().text.append(g.text);
    line_.width += g.width;
  }
  void Add(const std::vector<Glyph>& glyphs, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) Add(glyphs[i]);
  }
  void End() {
    out_.push_back(std::move(line_));
    // Moving leaves the old width behind, so the next line needs a fresh value.
    line_ = TextLine{};
  }

 private:
  std::vector<TextLine>& out_;
  TextLine line_;
};

int WidthOf(const std::vector<Glyph>& glyphs, size_t begin, size_t end) {
  int w = 0;
  for (size_t i = begin; i < end; ++i) w += glyphs[i].width;
  return w;
}

// Fills lines greedily and leaves the last one open; the caller must end it.
void WrapLine(const std::vector<Glyph>& glyphs, int width, LineBuilder& line) {
  size_t i = 0;
  // Blanks that open the line are kept (indentation).
  while (i < glyphs.size() && glyphs[i].blank()) line.Add(glyphs[i++]);
  while (i < glyphs.size()) {
    size_t wordBegin = i;
    while (i < glyphs.size() && glyphs[i].blank()) ++i;
    size_t blanksEnd = i;
    while (i < glyphs.size() && !glyphs[i].blank()) ++i;
    size_t wordEnd = i;
    if (blanksEnd == wordEnd) break;  // blanks that end the line are dropped
    int blanks = WidthOf(glyphs, wordBegin, blanksEnd);
    int word = WidthOf(glyphs, blanksEnd, wordEnd);
    // At width 7, "one two three" takes "two" since 3 + 1 + 3 = 7; "three" would make 13, so it
    // opens the next line.
    if (line.width() + blanks + word <= width) {
      line.Add(glyphs, wordBegin, wordEnd);
      continue;
    }
    if (!line.empty()) {
      // Break before the word; the blanks at the break go.
      line.End();
    }
    // The word starts a line; one longer than the width is cut where the width ends.
    for (size_t g = blanksEnd; g < wordEnd; ++g) {
      // A word of 10 single cells at width 4 gives 4, 4 and 2. The empty test lets a glyph wider
      // than the whole width stand alone instead of ending empty lines forever before it.
      if (!line.empty() && line.width() + glyphs[g].width > width) line.End();
      line.Add(glyphs[g]);
    }
  }
}

}  // namespace

std::string TextLine::Plain() const {
  std::string s;
  for (const StyledRun& r : runs) s += r.text;
  return s;
}

std::vector<TextLine> LayoutText(const std::vector<StyledRun>& runs, int width, bool wrap) {
  std::vector<TextLine> out;
  LineBuilder line(out);
  std::vector<Glyph> glyphs;
  auto endLine = [&] {
    // Without a positive width there is nothing to wrap to, so the line stays whole.
    if (wrap && width > 0) {
      WrapLine(glyphs, width, line);
    } else {
      line.Add(glyphs, 0, glyphs.size());
    }
    line.End();
    glyphs.clear();
  };
  for (const StyledRun& run : runs) {
    std::string_view text = run.text;
    while (true) {
      size_t nl = text.find('\n');
      ForEachGrapheme(text.substr(0, nl), [&](const Grapheme& g) {
        glyphs.push_back(Glyph{g.source, g.width, run.attrs});
        return true;
      });
      // The glyphs are kept for the next run, so a word whose style changes midway still wraps as
      // one word.
      if (nl == std::string_view::npos) break;
      endLine();
      text.remove_prefix(nl + 1);
    }
  }
  // Runs even with no glyphs left: "a\n" gives two lines, and an empty text gives one empty line.
  endLine();
  return out;
}

std::vector<TextLine> TextView::Lines(int width) const {
  std::vector<StyledRun> runs;
  if (markup_) {
    runs = ParseMarkup(text_);
  } else {
    runs.push_back(StyledRun{text_, Attr::None});
  }
  return LayoutText(runs, width, wrap_);
}

void TextView::DrawContent(Painter& p) {
  Rect area = InnerRect();
  if (area.empty()) return;
  Style base = textStyle_;
  if (base.bg.isDefault()) base.bg = background();
  std::vector<TextLine> lines = Lines(area.width);
  for (size_t i = 0; i < lines.size() && int(i) < area.height; ++i) {
    const TextLine& line = lines[i];
    int x = area.x;
    // An unwrapped line can be wider than the area; it then starts at the left edge and is cut on
    // the right.
    if (align_ == Align::Center) x += std::max(0, (area.width - line.width) / 2);
    if (align_ == Align::Right) x += std::max(0, area.width - line.width);
    int y = area.y + int(i);
    for (const StyledRun& run : line.runs) {
      Style s = base;
      s.attrs = s.attrs | run.attrs;
      x += p.Text(x, y, run.text, s, std::max(0, area.right() - x));
    }
  }
}

}  // namespace tui
