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

// The binding lines, from the table of commands: each key field padded to 13 columns.
std::string Bindings() {
  constexpr int kKeyColumn = 13;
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
exists in the day list, the day list will also be changed. If a task is added
to the day list, it's also added to the main list. If a task is deleted from
the main list, it's deleted from both lists. If a task is deleted from the day
list, it's only deleted from the day list.)";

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

  void Scroll(tui::TableMotion motion) {
    using tui::TableMotion;
    const int page = std::max(1, page_);
    switch (motion) {
      case TableMotion::Down:
        ++top_;
        break;
      case TableMotion::Up:
        --top_;
        break;
      case TableMotion::PageDown:
        top_ += page;
        break;
      case TableMotion::PageUp:
        top_ -= page;
        break;
      case TableMotion::First:
        top_ = 0;
        break;
      case TableMotion::Last:
        top_ = last_;
        break;
      case TableMotion::Left:
      case TableMotion::Right:
        break;
    }
    top_ = std::clamp(top_, 0, last_);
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
  box_->SetInputCapture([this, handler = std::move(handler)](
                            const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    if (visible_) handler(ev);
    return std::nullopt;
  });
}

void HelpOverlay::Scroll(tui::TableMotion motion) {
  box_->Scroll(motion);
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
