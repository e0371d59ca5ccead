#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tui/event.h"
#include "tui/geometry.h"
#include "tui/painter.h"
#include "tui/style.h"

namespace tui {

class Widget;

// Whoever holds the keyboard focus for a widget tree: the Application, or a test double.
class FocusHost {
 public:
  virtual ~FocusHost() = default;
  // Gives the focus to w->FocusTarget() (containers pass it on to their focus item).
  virtual void SetFocus(Widget* w) = 0;
  virtual Widget* GetFocus() const = 0;
  // Keeps a widget that was taken out of the tree alive until the current event has been
  // handled: a key filter may close the very page it belongs to.
  virtual void Retire(std::unique_ptr<Widget> w) = 0;
};

// A key filter: gives the key back (possibly changed) to pass it on, or nothing to consume it.
using InputCapture = std::function<std::optional<KeyEvent>(const KeyEvent&)>;

enum class Align : uint8_t { Left, Center, Right };

// The base of every widget: a rectangle with an optional border, title and background.
// A parent owns its children; parent() and host() are observers.
class Widget {
 public:
  Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;
  virtual ~Widget() = default;

  // ---- geometry and decoration ----
  void SetRect(Rect r) { rect_ = r; }
  Rect rect() const { return rect_; }
  // The area inside the border.
  Rect InnerRect() const { return border_ ? rect_.Inset(1) : rect_; }

  void SetBorder(bool on) { border_ = on; }
  bool border() const { return border_; }
  void SetTitle(std::string title) {
    title_ = std::move(title);
    shorterTitles_.clear();
  }
  // A title with shorter forms of it, widest first: the border shows the first that fits
  // (the last one cut when none does), so that a narrow border keeps what matters most.
  void SetTitle(std::string title, std::vector<std::string> shorter) {
    title_ = std::move(title);
    shorterTitles_ = std::move(shorter);
  }
  const std::string& title() const { return title_; }
  void SetTitleAlign(Align a) { titleAlign_ = a; }
  // A line of text over the bottom border, from its left end (a status or error line);
  // an empty text shows the plain border.
  void SetFooter(std::string text, Style style) {
    footer_ = std::move(text);
    footerStyle_ = style;
  }
  const std::string& footer() const { return footer_; }
  void SetBorderStyle(Style s) { borderStyle_ = s; }
  // With this on, the border is drawn with double lines while the widget (or one inside it)
  // holds the focus, so that the user sees where keys go.
  void SetFocusBorder(bool on) { focusBorder_ = on; }
  void SetTitleStyle(Style s) { titleStyle_ = s; }
  // Filled before drawing the content; the default colour fills nothing, so what lies
  // beneath shows through (overlay grids rely on that).
  void SetBackground(Color c) { background_ = c; }
  Color background() const { return background_; }
  // An opaque widget blanks every cell of its rectangle first, also with the default
  // background: a box laid over other widgets shows none of them through its blank cells.
  void SetOpaque(bool on) { opaque_ = on; }
  bool opaque() const { return opaque_; }

  // Draws the decoration, then DrawContent clipped to InnerRect.
  void Draw(Painter& p);

  // ---- keys ----
  void SetInputCapture(InputCapture capture) { capture_ = std::move(capture); }
  // Runs the input capture, then OnKey; true when the key was consumed.
  bool HandleKey(const KeyEvent& ev);
  // A paste goes the same way as a key, to the focused widget; most widgets ignore it.
  virtual bool HandlePaste(const PasteEvent&) { return false; }

  // ---- mouse ----
  // Mouse events in screen coordinates; true when consumed. The default takes a left press
  // inside the rectangle as a request for the focus.
  virtual bool HandleMouse(const MouseEvent& ev);

  // ---- focus ----
  // Where the focus goes when this widget is given it.
  virtual Widget* FocusTarget() { return this; }
  // True when this widget or one of its descendants holds the focus.
  bool HasFocus() const;
  // Where the terminal cursor should stand while this widget has the focus.
  virtual std::optional<std::pair<int, int>> CursorPosition() const { return std::nullopt; }

  Widget* parent() const { return parent_; }
  // The host of the tree this widget belongs to, or null while it is detached.
  FocusHost* host() const;
  // Set by the Application on its root widget.
  void SetHost(FocusHost* host) { host_ = host; }

 protected:
  virtual void DrawContent(Painter&) {}
  // The widget's own key handling, after its input capture; true when consumed.
  virtual bool OnKey(const KeyEvent&) { return false; }
  // Containers call this for each child they take in.
  void Adopt(Widget& child) { child.parent_ = this; }
  void Disown(Widget& child) { child.parent_ = nullptr; }

 private:
  Rect rect_;
  bool border_ = false;
  bool focusBorder_ = false;
  std::string title_;
  std::vector<std::string> shorterTitles_;
  Align titleAlign_ = Align::Left;
  std::string footer_;
  Style footerStyle_;
  Style borderStyle_;
  Style titleStyle_;
  Color background_;
  bool opaque_ = false;
  InputCapture capture_;
  Widget* parent_ = nullptr;
  FocusHost* host_ = nullptr;
};

}  // namespace tui
