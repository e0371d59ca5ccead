#pragma once

#include <string>
#include <vector>

#include "tui/markup.h"
#include "tui/widget.h"

namespace tui {

// One line of a laid-out text.
struct TextLine {
  std::vector<StyledRun> runs;
  int width = 0;  // cells
  std::string Plain() const;
};

// Lays runs out in lines: every "\n" ends a line; with `wrap`, a line longer than `width`
// cells breaks at the blanks between words (the blanks at a break are dropped), and a word
// longer than the width is broken where the width ends. Blanks at the start of a line stay.
std::vector<TextLine> LayoutText(const std::vector<StyledRun>& runs, int width, bool wrap);

// Read-only text, optionally with inline markup (markup.h), aligned and word-wrapped within
// the widget's inner area. Lines beyond the area's height are not shown.
class TextView : public Widget {
 public:
  TextView() = default;

  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& GetText() const { return text_; }
  // With markup on, tags such as "[b]" style the text instead of showing (off by default).
  void SetMarkup(bool on) { markup_ = on; }
  bool markup() const { return markup_; }
  void SetWrap(bool on) { wrap_ = on; }
  bool wrap() const { return wrap_; }
  void SetTextAlign(Align a) { align_ = a; }
  Align textAlign() const { return align_; }
  // Colours and attributes of the text; markup adds attributes to these.
  void SetTextStyle(Style s) { textStyle_ = s; }

  // The lines the text takes at a width, as drawn.
  std::vector<TextLine> Lines(int width) const;

 protected:
  void DrawContent(Painter& p) override;

 private:
  std::string text_;
  bool markup_ = false;
  bool wrap_ = true;
  Align align_ = Align::Left;
  Style textStyle_;
};

}  // namespace tui
