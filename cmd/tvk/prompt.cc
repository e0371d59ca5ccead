/*
 * Lays a one-line input box over the screen and hands the entered text to the caller's function.
 * Open builds the widgets, sets two key filters and returns; the filters do the rest. Enter runs
 * the check and then the caller's function, and a reason from either goes into the footer and
 * holds the box open. Escape, caught on the surrounding frame, closes without running them.
 */
#include "cmd/tvk/prompt.h"

#include <memory>
#include <string>
#include <vector>

#include "tui/centered.h"
#include "tui/flex.h"
#include "tui/input_field.h"

namespace tvk {

namespace {

constexpr tui::Style kNotice =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Palette(214));

// "65,535": the limit as people read numbers.
std::string WithThousands(size_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so the places still to be filled don't shift: 1234567 becomes
  // "1234,567", then "1,234,567". "999" stays as it is.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

bool Prompt::IsOpen() const {
  return pages_.HasPage("prompt");
}

void Prompt::Open(Options options, Confirmed confirmed) {
  // Read before the prompt is shown, while the focus is still where closing must return it.
  tui::Widget* previous = app_.GetFocus();

  auto field = std::make_unique<tui::InputField>();
  if (!options.initial.empty()) field->SetText(options.initial);
  if (options.selectAll) field->editor().SelectAll();
  field->SetTextColor(tui::Color::Palette(0));

  constexpr tui::Style kWhite = tui::Style{}.Foreground(tui::Color::Palette(15));
  auto box = std::make_unique<tui::Flex>(tui::FlexDirection::TopToBottom);
  box->SetBorder(true);
  box->SetTitle(options.title);
  box->SetTitleAlign(tui::Align::Center);
  box->SetBorderStyle(kWhite);
  box->SetTitleStyle(kWhite);
  box->SetOpaque(true);
  tui::InputField* input = box->AddItem(std::move(field), 1, 1, true);
  tui::Flex* frame = box.get();
  const size_t maxBytes = options.maxBytes;
  // Captures copies, because this can run long after Open has returned and its options are gone.
  input->SetMaxBytes(maxBytes, [frame, maxBytes] {
    frame->SetFooter(" cut to fit: this text holds at most " + WithThousands(maxBytes) + " bytes ",
                     kNotice);
  });

  // Never wider than the screen: the text scrolls inside the box instead.
  auto page = std::make_unique<tui::Centered>(std::move(box), tui::Size{80, 3});

  // Closing runs inside the prompt's own key filters: the widgets it takes out are retired
  // and go only once the key has been handled.
  auto close = [this, frame, input, previous] {
    if (std::unique_ptr<tui::Widget> taken = frame->RemoveItem(input)) {
      app_.Retire(std::move(taken));
    }
    pages_.RemovePage("prompt");
    pages_.ShowPage("main");
    app_.SetFocus(previous);
  };

  input->SetInputCapture(
      [input, frame, close, check = std::move(options.check),
       confirmed = std::move(confirmed)](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
        if (ev.key != tui::Key::Enter) return ev;
        std::string text = input->GetText();
        if (check) {
          if (std::optional<std::string> wrong = check(text)) {
            frame->SetFooter(" " + *wrong + " ", kNotice);
            return std::nullopt;
          }
        }
        // Runs before close, so IsOpen is still true inside the caller's function and a failure
        // leaves the typed text in place.
        if (std::optional<std::string> failed = confirmed(text)) {
          frame->SetFooter(" " + *failed + " ", kNotice);
          return std::nullopt;
        }
        close();
        return std::nullopt;
      });
  // Unlike Enter, which the field's filter consumes, Escape is passed on after closing.
  frame->SetInputCapture([close](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    if (ev.key == tui::Key::Escape) close();
    return ev;
  });

  pages_.AddPage("prompt", std::move(page), true, true);
  pages_.ShowPage("prompt");
}

}  // namespace tvk
