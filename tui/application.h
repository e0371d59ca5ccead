#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tui/event.h"
#include "tui/screen.h"
#include "tui/widget.h"

namespace tui {

// Owns the screen and the root widget and runs the event loop on the calling thread.
//
// Keys: Ctrl-C stops the loop and Ctrl-Z suspends the program (Screen::Suspend) before any
// widget sees them; every other key goes from the root towards the focused widget, each
// widget on the way running its input capture first.
// Mouse: a left press gives the focus to the widget under the pointer (topmost page first);
// a press and release at one place is a Click, a second Click within 500 ms a DoubleClick
// (wherever it is); the wheel is its own event (MouseAction::Wheel with WheelUp/WheelDown) and
// goes to the widget under the pointer. A paste goes to the focused widget as one PasteEvent.
// A widget's CursorPosition is in screen coordinates.
//
// A widget taken out of the tree while it may be running or hold the focus is retired, not
// dropped: it lives until the event has been handled, and a focus left on a detached widget
// then falls back to the root's focus item.
// The screen is drawn again after every handled event and on resize.
class Application : public FocusHost {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Application(std::unique_ptr<Screen> screen);
  ~Application() override;

  // The root fills the screen.
  void SetRoot(std::unique_ptr<Widget> root);
  Widget* root() const { return root_.get(); }
  Screen& screen() { return *screen_; }

  // Takes over the terminal, loops until Stop or Ctrl-C, gives the terminal back. Gives the
  // reason when the terminal could not be used.
  std::optional<std::string> Run();
  // Ends the loop after the current event.
  void Stop();
  bool stopped() const { return stopped_; }

  void EnableMouse(bool on);

  // FocusHost
  void SetFocus(Widget* w) override;
  Widget* GetFocus() const override { return focus_; }
  void Retire(std::unique_ptr<Widget> w) override;

  // One step of the loop, for tests and for Run: handles the event as the loop does (without
  // drawing). `now` dates mouse clicks for double-click detection.
  void Dispatch(const Event& ev, Clock::time_point now = Clock::now());
  // Lays the root out over the whole screen, draws it and shows it.
  void Draw();

  // Frames that reached the terminal so far.
  uint64_t FramesShown() const { return framesShown_; }
  // How many frames the user could have seen when the event being handled was read from
  // the terminal: an event that had come before a frame was written to the terminal was
  // typed before that frame showed. Outside the loop (a test's Dispatch), the frames shown
  // so far.
  uint64_t FramesSeenByEvent() const { return eventFrames_; }

  // Whether events have come that the loop has not handled yet (always false outside the
  // loop): what the user typed before the next frame shows.
  bool InputPending() const;

  // Calls fn on the loop's thread about every interval while the loop runs; the screen is
  // drawn again when fn gives true.
  void SetTicker(std::chrono::milliseconds interval, std::function<bool()> fn);

 private:
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Widget> root_;
  Widget* focus_ = nullptr;
  std::vector<std::unique_ptr<Widget>> retired_;
  bool stopped_ = false;
  bool mouse_ = false;
  std::chrono::milliseconds tickInterval_{0};
  std::function<bool()> ticker_;
  bool running_ = false;  // between the screen's Init and Fini
  uint64_t framesShown_ = 0;
  uint64_t receivedBeforeFrame_ = 0;  // events that had come when the last frame was drawn
  uint64_t polled_ = 0;               // events polled so far
  uint64_t eventFrames_ = 0;
  std::optional<uint64_t> polledFrames_;  // set by the loop for the event it dispatches
  int dispatching_ = 0;  // nesting of Dispatch: retired widgets go only at the outermost end
  // Click detection.
  std::optional<MouseEvent> pressed_;
  std::optional<Clock::time_point> lastClick_;
  MouseButton lastClickButton_ = MouseButton::None;

  void DispatchMouse(const MouseEvent& ev, Clock::time_point now);
  // After an event: the focus must not point out of the tree, and retired widgets can go.
  void FinishEvent();
  // True when w hangs from the root (w must be alive).
  bool Attached(const Widget* w) const;
};

}  // namespace tui
