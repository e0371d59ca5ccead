#include "cmd/tvk/help_overlay.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/tvk/commands.h"
#include "tui/markup.h"
#include "tui/text_view.h"
#include "tui/text_width.h"

namespace tvk {
namespace {

constexpr tui::Size kBoxSize{80, 30};
// The bindings column; the operation column takes the rest of the box, and below this many
// cells the two go one above the other.
constexpr int kBindingsWidth = 38;
constexpr int kOperationMinWidth = 30;

// The binding lines, from the table of commands: each key field padded to 10 columns.
std::string Bindings() {
  constexpr int kKeyColumn = 10;
  std::string lines;
  for (const Command& command : Commands()) {
    if (command.helpKeys.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += command.helpKeys;
    // The key field counts characters, not bytes: "j,↓" is three.
    const int width = tui::DisplayWidth(command.helpKeys);
    lines += std::string(size_t(std::max(1, kKeyColumn - width)), ' ');
    lines += command.help;
  }
  return lines;
}

constexpr std::string_view kOperation =
    R"(Keys are the same for both lists. If a task is changed in the main list and it
exists in the exec list, the exec list will also be changed. If a task is added
to the exec list, it's also added to the main list. If a task is deleted from
the main list, it's deleted from both lists. If a task is deleted from the exec
list, it's only deleted from the exec list.)";

std::string_view TrimSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::string Heading(std::string_view word) {
  return "[b]" + std::string(word) + "[-]\n";
}

std::string OperationText() {
  std::string paragraph(kOperation);
  for (char& c : paragraph) {
    if (c == '\n') c = ' ';
  }
  return Heading("Operation") + tui::EscapeMarkup(TrimSpace(paragraph));
}

// How far a key scrolls the help, or nothing for a key that does not scroll.
enum class Scroll { LineDown, LineUp, PageDown, PageUp, Top, Bottom };

std::optional<Scroll> ScrollOf(const tui::KeyEvent& ev) {
  using tui::Key;
  switch (ev.key) {
    case Key::Down:
      return Scroll::LineDown;
    case Key::Up:
      return Scroll::LineUp;
    case Key::PageDown:
      return Scroll::PageDown;
    case Key::PageUp:
      return Scroll::PageUp;
    case Key::Home:
      return Scroll::Top;
    case Key::End:
      return Scroll::Bottom;
    case Key::Rune:
      break;
    default:
      return std::nullopt;
  }
  if (tui::Has(ev.mods, tui::Mod::Alt)) return std::nullopt;
  if (tui::Has(ev.mods, tui::Mod::Ctrl)) {
    if (ev.ch == U'f') return Scroll::PageDown;
    if (ev.ch == U'b') return Scroll::PageUp;
    return std::nullopt;
  }
  switch (ev.ch) {
    case U'j':
      return Scroll::LineDown;
    case U'k':
      return Scroll::LineUp;
    case U'g':
      return Scroll::Top;
    case U'G':
      return Scroll::Bottom;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The box: its own frame (so that the scroll marks can go on the bottom border) and the two
// texts, laid out for the width it is given and shown from the scrolled-to line. It paints
// every cell of its rectangle.
class HelpBox : public tui::Widget {
 public:
  HelpBox() { SetOpaque(true); }

  void SetTexts(std::string bindings, std::string operation) {
    bindings_ = tui::ParseMarkup(bindings);
    operation_ = tui::ParseMarkup(operation);
    top_ = 0;
  }

 protected:
  void DrawContent(tui::Painter& p) override {
    const tui::Rect box = rect();
    if (box.empty()) return;
    p.Border(box, tui::Style{});
    const tui::Rect area = box.Inset(1);
    std::vector<Row> rows = LayOut(area.width);
    page_ = area.height;
    last_ = std::max(0, int(rows.size()) - area.height);
    top_ = std::clamp(top_, 0, last_);
    for (int i = 0; i < area.height && top_ + i < int(rows.size()); ++i) {
      const Row& row = rows[size_t(top_ + i)];
      DrawLine(p, area.x, area.y + i, row.left, area.right());
      DrawLine(p, area.x + row.rightOffset, area.y + i, row.right, area.right());
    }
    Label(p, box.y, " Help ", true);
    if (box.height > 1) Label(p, box.bottom() - 1, ScrollMark(), false);
  }

  bool OnKey(const tui::KeyEvent& ev) override {
    std::optional<Scroll> scroll = ScrollOf(ev);
    if (!scroll) return false;
    const int page = std::max(1, page_);
    switch (*scroll) {
      case Scroll::LineDown:
        ++top_;
        break;
      case Scroll::LineUp:
        --top_;
        break;
      case Scroll::PageDown:
        top_ += page;
        break;
      case Scroll::PageUp:
        top_ -= page;
        break;
      case Scroll::Top:
        top_ = 0;
        break;
      case Scroll::Bottom:
        top_ = last_;
        break;
    }
    top_ = std::clamp(top_, 0, last_);
    return true;
  }

 private:
  // One line of the box: a line of each column side by side, or of one text.
  struct Row {
    tui::TextLine left;
    tui::TextLine right;
    int rightOffset = 0;
  };

  std::vector<Row> LayOut(int width) const {
    std::vector<Row> rows;
    if (width >= kBindingsWidth + kOperationMinWidth) {
      std::vector<tui::TextLine> left = tui::LayoutText(bindings_, kBindingsWidth, true);
      std::vector<tui::TextLine> right = tui::LayoutText(operation_, width - kBindingsWidth, true);
      rows.resize(std::max(left.size(), right.size()));
      for (size_t i = 0; i < rows.size(); ++i) {
        if (i < left.size()) rows[i].left = std::move(left[i]);
        if (i < right.size()) rows[i].right = std::move(right[i]);
        rows[i].rightOffset = kBindingsWidth;
      }
      return rows;
    }
    // Too narrow for two columns: the bindings, a blank line, then the operation.
    for (const std::vector<tui::StyledRun>* text : {&bindings_, &operation_}) {
      if (!rows.empty()) rows.emplace_back();
      for (tui::TextLine& line : tui::LayoutText(*text, width, true)) {
        rows.push_back(Row{std::move(line), {}, 0});
      }
    }
    return rows;
  }

  static void DrawLine(tui::Painter& p, int x, int y, const tui::TextLine& line, int right) {
    for (const tui::StyledRun& run : line.runs) {
      x += p.Text(x, y, run.text, tui::Style{}.With(run.attrs), std::max(0, right - x));
    }
  }

  // A text over the top or bottom border: centred, or from the left end.
  void Label(tui::Painter& p, int y, std::string_view text, bool centre) const {
    const tui::Rect box = rect();
    if (text.empty() || box.width <= 2) return;
    const int room = box.width - 2;
    const int width = std::min(tui::DisplayWidth(text), room);
    const int x = box.x + 1 + (centre ? (room - width) / 2 : 0);
    p.Text(x, y, text, tui::Style{}, room);
  }

  // Tells that lines are hidden above or below and which way they are.
  std::string ScrollMark() const {
    if (last_ == 0) return {};
    if (top_ == 0) return " ↓ more ";
    if (top_ == last_) return " ↑ more ";
    return " ↑↓ more ";
  }

  std::vector<tui::StyledRun> bindings_;
  std::vector<tui::StyledRun> operation_;
  int top_ = 0;   // the first line shown
  int last_ = 0;  // the greatest first line, as of the last drawing
  int page_ = 0;  // lines shown at the last drawing
};

HelpOverlay::HelpOverlay() {
  auto box = std::make_unique<HelpBox>();
  box_ = box.get();
  page_ = std::make_unique<tui::Centered>(std::move(box), kBoxSize);
}

HelpOverlay::~HelpOverlay() = default;

void HelpOverlay::OnKey(std::function<void(const tui::KeyEvent&)> handler) {
  // The key is passed on either way: the box scrolls with the keys that scroll it.
  box_->SetInputCapture([this, handler = std::move(handler)](
                            const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    if (visible_) handler(ev);
    return ev;
  });
}

void HelpOverlay::Show(tui::Application& app, tui::Pages& pages) {
  box_->SetTexts(Heading("Bindings") + tui::EscapeMarkup(Bindings()), OperationText());
  pages.ShowPage("helpBox");
  pages.SendToFront("helpBox");
  app.SetFocus(box_);
  visible_ = true;
}

void HelpOverlay::Hide(tui::Pages& pages) {
  visible_ = false;
  pages.HidePage("helpBox");
}

}  // namespace tvk
