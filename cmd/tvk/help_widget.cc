/*
 * Builds a framed help page of two text columns and refills it whenever the help is shown.
 * UI::ShowHelp has RenderHelp rewrite both texts, from the command table and a fixed paragraph,
 * and rebuild the row holding them before the page is raised and focused. Each column is owned by
 * parked_ or by helpBook in turn, while leftColumn and rightColumn keep pointing at it wherever it
 * is.
 */
#include "cmd/tvk/help_widget.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "cmd/tvk/commands.h"
#include "cmd/tvk/ui.h"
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
    // At least one space follows the keys even when they overfill the field: a width of 3 gets 7
    // spaces, a width of 12 gets 1.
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
  // Blank text ends here, since substr throws when given npos as its start.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::string Heading(std::string_view word) {
  return "[b]" + std::string(word) + "[-]\n";
}

}  // namespace

HelpWidget::HelpWidget(UI* owner) : ui(owner) {
  auto left = std::make_unique<tui::TextView>();
  auto right = std::make_unique<tui::TextView>();
  for (tui::TextView* column : {left.get(), right.get()}) {
    column->SetMarkup(true);
    column->SetTextAlign(tui::Align::Left);
    column->SetWrap(true);
  }
  leftColumn = left.get();
  rightColumn = right.get();
  // The columns wait here until RenderHelp first puts them in the row; moving their owners leaves
  // the raw pointers valid.
  parked_.push_back(std::move(left));
  parked_.push_back(std::move(right));

  auto book = std::make_unique<tui::Flex>(tui::FlexDirection::LeftToRight);
  helpBook = book.get();
  ownedRoot_ = std::make_unique<tui::Flex>(tui::FlexDirection::TopToBottom);
  ownedRoot_->AddItem(std::move(book), 0, 1, false);
  ownedRoot_->SetBorder(true);
  ownedRoot_->SetTitle(" Help ");
  ownedRoot_->SetTitleAlign(tui::Align::Center);
  Root = ownedRoot_.get();
}

std::unique_ptr<HelpWidget> UI::createHelpWidget() {
  return std::make_unique<HelpWidget>(this);
}

void HelpWidget::RenderHelp() {
  leftColumn->SetText(Heading("Bindings") + tui::EscapeMarkup(Bindings()));

  std::string paragraph(kOperation);
  for (char& c : paragraph) {
    // The literal's line breaks become spaces so that the view wraps the paragraph to its own
    // width.
    if (c == '\n') c = ' ';
  }
  rightColumn->SetText(Heading("Operation") + tui::EscapeMarkup(TrimSpace(paragraph)));

  // The columns from the previous showing go back to parked_ first, because Reclaim searches only
  // there and would return null for one still in the row.
  for (std::unique_ptr<tui::Widget>& item : helpBook->Clear()) parked_.push_back(std::move(item));
  helpBook->AddItem(Reclaim(leftColumn), 38, 0, false);
  helpBook->AddItem(Reclaim(rightColumn), 0, 1, true);
}

std::unique_ptr<tui::Widget> HelpWidget::Reclaim(tui::Widget* column) {
  for (auto it = parked_.begin(); it != parked_.end(); ++it) {
    if (it->get() == column) {
      // Ownership is moved out before the erase, which would otherwise destroy the widget along
      // with its slot.
      std::unique_ptr<tui::Widget> found = std::move(*it);
      parked_.erase(it);
      return found;
    }
  }
  return nullptr;
}

void UI::ShowHelp() {
  helpWidget->RenderHelp();
  pages->ShowPage("helpBox");
  pages->SendToFront("helpBox");
  app->SetFocus(helpModal);
  // The key filter on Root runs commands only while this is set.
  helpWidget->visible = true;
}

void UI::HideHelp() {
  helpWidget->visible = false;
  pages->HidePage("helpBox");
}

void HelpWidget::InstallEscapeFilter() {
  // The key is passed on either way; the box does nothing with it.
  Root->SetInputCapture([this](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    const Command* command = FindCommand(ev, Scope::Help);
    if (visible && command != nullptr) command->run(*ui, false);
    return ev;
  });
}

}  // namespace tvk
