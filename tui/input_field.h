#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tui/line_editor.h"
#include "tui/widget.h"

namespace tui {

// A one-line text field: a LineEditor drawn on the first line of the widget's inner area.
// The text scrolls sideways so that the cursor stays in sight; the terminal cursor stands at
// the editing position while the field has the focus.
//
// Keys are the LineEditor's (see line_editor.h). Enter, Escape, Tab, Backtab, Up and Down
// go to the done handler when one is set; without one, Tab, Backtab, Up and Down do nothing
// (and are consumed, so that no container moves the focus off the field), and Enter and
// Escape are left to the caller.
class InputField : public Widget {
 public:
  // Decides whether a typed or pasted change is taken: the text it would give and the
  // character typed (0 for a paste).
  using AcceptFunc = std::function<bool(std::string_view text, char32_t typed)>;
  using DoneFunc = std::function<void(Key key)>;
  // Told when typing or a paste was cut short at the field's byte limit.
  using CutFunc = std::function<void()>;

  InputField() = default;

  // Replaces the text; the cursor stands after it.
  void SetText(std::string text);
  const std::string& GetText() const { return editor_.text(); }

  void SetTextColor(Color c) { textColor_ = c; }
  Color textColor() const { return textColor_; }
  // The colour of the field's line (by default palette colour 12, blue).
  void SetFieldBackground(Color c) { fieldBackground_ = c; }
  Color fieldBackground() const { return fieldBackground_; }
  // Drawn before the field on the same line (none by default).
  void SetLabel(std::string label) { label_ = std::move(label); }
  void SetLabelStyle(Style s) { labelStyle_ = s; }
  // Shown while the text is empty (none by default).
  void SetPlaceholder(std::string text) { placeholder_ = std::move(text); }
  void SetPlaceholderStyle(Style s) { placeholderStyle_ = s; }
  void SetAcceptFunc(AcceptFunc f) { accept_ = std::move(f); }
  void SetDoneFunc(DoneFunc f) { done_ = std::move(f); }
  // The most bytes the text may hold (see LineEditor::SetMaxBytes).
  void SetMaxBytes(size_t max, CutFunc cut) {
    editor_.SetMaxBytes(max);
    cut_ = std::move(cut);
  }

  LineEditor& editor() { return editor_; }
  const LineEditor& editor() const { return editor_; }
  // The first cell of the text shown, as of the last drawing.
  int scrollCell() const { return scrollCell_; }

  bool HandlePaste(const PasteEvent& ev) override;
  bool HandleMouse(const MouseEvent& ev) override;
  std::optional<std::pair<int, int>> CursorPosition() const override;

 protected:
  void DrawContent(Painter& p) override;
  bool OnKey(const KeyEvent& ev) override;

 private:
  // The part of the line that shows the text, after the label.
  Rect FieldRect() const;
  // Runs an edit on a trial copy and keeps it when the accept function takes the new text.
  template <typename Edit>
  void EditChecked(char32_t typed, Edit edit);
  // Tells the cut function when the edit just made was cut at the limit.
  void ReportCut();

  LineEditor editor_;
  Color textColor_;
  Color fieldBackground_ = Color::Palette(12);
  std::string label_;
  Style labelStyle_;
  std::string placeholder_;
  Style placeholderStyle_ = Style{}.With(Attr::Dim);
  AcceptFunc accept_;
  DoneFunc done_;
  CutFunc cut_;
  int scrollCell_ = 0;
};

}  // namespace tui
