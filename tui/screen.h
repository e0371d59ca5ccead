#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tui/event.h"
#include "tui/surface.h"

namespace tui {

// The one seam to the terminal. Widgets draw into surface(); Show() puts it on the
// terminal. Events come from PollEvent; PostEvent may be called from any thread.
class Screen {
 public:
  virtual ~Screen() = default;

  // Takes over the terminal; gives the reason when that is not possible.
  virtual std::optional<std::string> Init() = 0;
  // Gives the terminal back as it was. Safe to call more than once.
  virtual void Fini() = 0;
  // Gives the terminal back for a while and stops the program as a shell's job control
  // expects of Ctrl-Z; returns once the program is continued, with the terminal taken over
  // again and everything to be drawn anew at the next Show.
  virtual void Suspend() = 0;

  virtual Size size() const = 0;
  // The back buffer, sized to the screen.
  virtual Surface& surface() = 0;

  virtual void ShowCursor(int x, int y) = 0;
  virtual void HideCursor() = 0;
  // Makes the terminal show the surface and the cursor.
  virtual void Show() = 0;

  // The next event, waiting at most timeout; nothing when none came in time.
  virtual std::optional<Event> PollEvent(std::chrono::milliseconds timeout) = 0;
  virtual void PostEvent(Event event) = 0;
  // How many events have come in so far (read from the terminal or posted), polled or not.
  // Events are polled in the order they came, so the n-th event polled is the n-th that
  // came.
  virtual uint64_t EventsReceived() const = 0;

  virtual void EnableMouse(bool on) = 0;
};

}  // namespace tui
