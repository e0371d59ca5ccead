#include "cmd/tvk/help_overlay.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "cmd/tvk/commands.h"
#include "tui/markup.h"
#include "tui/text_width.h"

namespace tvk {
namespace {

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

}  // namespace

HelpOverlay::HelpOverlay() {
  auto left = std::make_unique<tui::TextView>();
  auto right = std::make_unique<tui::TextView>();
  for (tui::TextView* column : {left.get(), right.get()}) {
    column->SetMarkup(true);
    column->SetTextAlign(tui::Align::Left);
    column->SetWrap(true);
  }
  bindings_ = left.get();
  operation_ = right.get();
  parked_.push_back(std::move(left));
  parked_.push_back(std::move(right));

  auto book = std::make_unique<tui::Flex>(tui::FlexDirection::LeftToRight);
  book_ = book.get();
  auto box = std::make_unique<tui::Flex>(tui::FlexDirection::TopToBottom);
  box->AddItem(std::move(book), 0, 1, false);
  box->SetBorder(true);
  box->SetTitle(" Help ");
  box->SetTitleAlign(tui::Align::Center);
  box_ = box.get();

  page_ = std::make_unique<tui::Grid>(std::vector<int>{0, 30, 0}, std::vector<int>{0, 80, 0});
  page_->AddItem(std::move(box), 1, 1, 1, 1, true);
  grid_ = page_.get();
}

void HelpOverlay::OnKey(std::function<void(const tui::KeyEvent&)> handler) {
  // The key is passed on either way; the box does nothing with it.
  box_->SetInputCapture([this, handler = std::move(handler)](
                            const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    if (visible_) handler(ev);
    return ev;
  });
}

void HelpOverlay::Render() {
  bindings_->SetText(Heading("Bindings") + tui::EscapeMarkup(Bindings()));

  std::string paragraph(kOperation);
  for (char& c : paragraph) {
    if (c == '\n') c = ' ';
  }
  operation_->SetText(Heading("Operation") + tui::EscapeMarkup(TrimSpace(paragraph)));

  for (std::unique_ptr<tui::Widget>& item : book_->Clear()) parked_.push_back(std::move(item));
  book_->AddItem(Reclaim(bindings_), 38, 0, false);
  book_->AddItem(Reclaim(operation_), 0, 1, true);
}

std::unique_ptr<tui::Widget> HelpOverlay::Reclaim(tui::Widget* column) {
  for (auto it = parked_.begin(); it != parked_.end(); ++it) {
    if (it->get() == column) {
      std::unique_ptr<tui::Widget> found = std::move(*it);
      parked_.erase(it);
      return found;
    }
  }
  return nullptr;
}

void HelpOverlay::Show(tui::Application& app, tui::Pages& pages) {
  Render();
  pages.ShowPage("helpBox");
  pages.SendToFront("helpBox");
  app.SetFocus(grid_);
  visible_ = true;
}

void HelpOverlay::Hide(tui::Pages& pages) {
  visible_ = false;
  pages.HidePage("helpBox");
}

}  // namespace tvk
