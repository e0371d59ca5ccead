#pragma once

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tui/screen.h"
#include "tui/surface.h"
#include "tui/terminal_color.h"
#include "tui/terminal_event_queue.h"

// The curses library's screen, kept out of this header.
struct screen;

namespace tui {

class TerminalInput;

// The Screen of a real terminal, drawn through ncursesw (terminfo, the alternate screen,
// minimal updates) and read through our own input decoder on a background thread.
//
// Init puts the terminal in raw mode without echo, switches to the alternate screen and
// bracketed paste; Fini (also run by the destructor) gives everything back, and clears a
// terminal that has no alternate screen. Termination and crash signals restore the terminal
// too (see terminal_signals.h). Resizes arrive as a ResizeEvent from PollEvent, which has
// then already resized size() and surface(). Init refuses a terminal type that cannot
// address the cursor, before anything is drawn.
//
// Colours: none with NO_COLOR set (not empty) or on a terminal without them; a cell with a
// background colour is then drawn in reverse video, so that a selected row still shows.
// An emoji sequence (a cell run of several pieces, see surface.h) is written over blanks
// after curses has drawn the rest, so that its cells stay the same whether the terminal
// joins it into one glyph or not.
//
// All calls but PostEvent belong to one thread, the one that runs the event loop.
class TerminalScreen : public Screen {
 public:
  // Reads keys from inFd and draws on outFd; both must be the same terminal.
  explicit TerminalScreen(int inFd = STDIN_FILENO, int outFd = STDOUT_FILENO);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  std::optional<std::string> Init() override;
  void Fini() override;
  // Ctrl-Z: gives the terminal back (the screen cleared where there is no alternate screen),
  // stops the process group and, once continued, takes the terminal again; the next Show
  // draws everything. Nothing happens when SIGTSTP was ignored (no job control).
  void Suspend() override;

  Size size() const override { return back_.size(); }
  Surface& surface() override { return back_; }

  void ShowCursor(int x, int y) override { cursor_ = std::pair{x, y}; }
  void HideCursor() override { cursor_.reset(); }
  void Show() override;

  std::optional<Event> PollEvent(std::chrono::milliseconds timeout) override;
  uint64_t EventsReceived() const override { return queue_.received(); }
  void PostEvent(Event event) override;

  void EnableMouse(bool on) override;

  // What the terminal can show, known after Init.
  const ColorCapabilities& colors() const { return colors_; }

 private:
  int inFd_;
  int outFd_;
  bool active_ = false;
  ::screen* curses_ = nullptr;
  FILE* cursesOut_ = nullptr;
  FILE* cursesIn_ = nullptr;
  termios savedModes_{};
  ColorCapabilities colors_;
  bool mouse_ = false;
  std::string clearOnLeave_;  // what clears a terminal without an alternate screen

  Surface back_;
  Surface front_;  // what the last Show drew, to send only the cells that changed
  bool frontValid_ = false;
  std::optional<std::pair<int, int>> cursor_;
  int cursorMode_ = -1;  // what curs_set was last given

  TerminalEventQueue queue_;
  std::unique_ptr<TerminalInput> input_;

  std::optional<std::string> SetUpCurses();
  void ApplyResize(Size size);
  void DrawCell(int x, int y, const Cell& cell);
  // The curses colour pair of a style on this terminal.
  int ColorPair(const Style& style);
  // The bytes that set a style's colours and attributes, from plain.
  std::string StyleBytes(const Style& style) const;
  void Write(std::string_view bytes) const;
  // Stops reading keys and leaves the terminal as it was found (modes, mouse, paste, and the
  // screen cleared where there is no alternate screen): on the way out and when suspended.
  void GiveTerminalBack();
};

}  // namespace tui
