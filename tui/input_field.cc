/*
 * Draws and drives a one-line text field around a LineEditor. Typed characters and pastes run
 * through EditChecked, which tries them on a copy of the editor when an accept function is set;
 * the remaining editing keys go straight to the editor. DrawContent brings scrollCell_ up to date
 * with the cursor, and mouse clicks and the reported cursor position use the value the last
 * drawing left.
 */
#include "tui/input_field.h"

#include <algorithm>

#include "tui/text_width.h"

namespace tui {

void InputField::SetText(std::string text) {
  editor_.SetText(std::move(text));
  scrollCell_ = 0;
}

Rect InputField::FieldRect() const {
  Rect inner = InnerRect();
  int labelWidth = std::min(DisplayWidth(label_), std::max(0, inner.width));
  return Rect{inner.x + labelWidth, inner.y, std::max(0, inner.width - labelWidth),
              std::min(1, std::max(0, inner.height))};
}

template <typename Edit>
void InputField::EditChecked(char32_t typed, Edit edit) {
  // The copy carries the undo history too, so a refused edit leaves no undo step behind. An edit
  // that keeps the text the same is taken without asking, which lets the cut flag of a full field
  // reach ReportCut.
  if (!accept_) {
    edit(editor_);
    return;
  }
  LineEditor trial = editor_;
  edit(trial);
  if (trial.text() == editor_.text() || accept_(trial.text(), typed)) editor_ = std::move(trial);
}

void InputField::ReportCut() {
  if (editor_.TakeCut() && cut_) cut_();
}

bool InputField::OnKey(const KeyEvent& ev) {
  switch (ev.key) {
    case Key::Enter:
    case Key::Escape:
    case Key::Tab:
    case Key::Backtab:
    case Key::Up:
    case Key::Down:
      if (done_) {
        done_(ev.key);
        return true;
      }
      return ev.key != Key::Enter && ev.key != Key::Escape;
    default:
      break;
  }
  const bool ctrl = Has(ev.mods, Mod::Ctrl);
  const bool alt = Has(ev.mods, Mod::Alt);
  bool typed = ev.key == Key::Rune && !ctrl && !alt;
  // Ctrl-y and Alt-v are the LineEditor's paste keys. Deletions, undo and redo are not put to the
  // accept function.
  bool pasted =
      ev.key == Key::Rune && ((ctrl && !alt && ev.ch == U'y') || (alt && !ctrl && ev.ch == U'v'));
  if (!typed && !pasted) return editor_.HandleKey(ev);
  bool handled = false;
  EditChecked(typed ? ev.ch : 0, [&](LineEditor& e) { handled = e.HandleKey(ev); });
  ReportCut();
  // Still true when the accept function refused the edit, so the key counts as consumed.
  return handled;
}

bool InputField::HandlePaste(const PasteEvent& ev) {
  EditChecked(0, [&](LineEditor& e) { e.Insert(ev.text); });
  ReportCut();
  return true;
}

bool InputField::HandleMouse(const MouseEvent& ev) {
  if (!Widget::HandleMouse(ev)) return false;
  Rect field = FieldRect();
  if (field.Contains(ev.x, ev.y)) editor_.MoveCursorToCell(ev.x - field.x + scrollCell_);
  return true;
}

std::optional<std::pair<int, int>> InputField::CursorPosition() const {
  Rect field = FieldRect();
  if (field.empty()) return std::nullopt;
  int x = field.x + editor_.CursorCell() - scrollCell_;
  // Between an edit and the next drawing the cursor can lie outside the scrolled part, hence the
  // clamp.
  return std::make_pair(std::clamp(x, field.x, field.right() - 1), field.y);
}

void InputField::DrawContent(Painter& p) {
  Rect inner = InnerRect();
  if (inner.empty()) return;
  if (!label_.empty()) {
    Style ls = labelStyle_;
    if (ls.bg.isDefault()) ls.bg = background();
    p.Text(inner.x, inner.y, label_, ls, inner.width);
  }
  Rect field = FieldRect();
  if (field.empty()) return;
  const Style style{textColor_, fieldBackground_, Attr::None};
  p.Fill(field, style);

  const std::string& text = editor_.text();
  if (text.empty()) {
    scrollCell_ = 0;
    if (!placeholder_.empty()) {
      Style ps = placeholderStyle_;
      if (ps.bg.isDefault()) ps.bg = fieldBackground_;
      p.Text(field.x, field.y, placeholder_, ps, field.width);
    }
    return;
  }

  // Scroll just enough to keep the cursor's cell in the field, and leave no blank room at
  // the right while text is hidden at the left.
  int cursor = editor_.CursorCell();
  int total = editor_.CellWidth();
  if (cursor < scrollCell_) scrollCell_ = cursor;
  if (cursor >= scrollCell_ + field.width) scrollCell_ = cursor - field.width + 1;
  // The extra cell is for a cursor after the last character: 20 cells in a width of 10 scroll to
  // 11. Cut back to 12 cells, the text scrolls to 3.
  scrollCell_ = std::max(0, std::min(scrollCell_, total + 1 - field.width));

  // The first character that starts at or after the scroll position; a wide character cut
  // by the left edge leaves its visible half blank.
  size_t from = text.size();
  int at = 0;
  ForEachGrapheme(text, [&](const Grapheme& g) {
    if (at >= scrollCell_) {
      from = size_t(g.source.data() - text.data());
      return false;
    }
    at += g.width;
    return true;
  });
  // With scrollCell_ 3 and a wide character on cells 2 and 3, the next one starts at 4, so lead is
  // 1.
  int lead = std::max(0, at - scrollCell_);
  if (from < text.size()) {
    p.Text(field.x + lead, field.y, std::string_view(text).substr(from), style, field.width - lead);
  }

  if (editor_.HasSelection()) {
    ByteRange sel = editor_.Selection();
    // Clamping drops the part out of sight; a selection wholly to one side gives a equal to b.
    int a = std::clamp(editor_.CellsBefore(sel.begin) - scrollCell_, 0, field.width);
    int b = std::clamp(editor_.CellsBefore(sel.end) - scrollCell_, 0, field.width);
    if (b > a) p.Restyle(Rect{field.x + a, field.y, b - a, 1}, style.With(Attr::Reverse));
  }
}

}  // namespace tui
