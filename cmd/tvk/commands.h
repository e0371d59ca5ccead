#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "cmd/tvk/clock.h"
#include "tovik/todos.h"
#include "tui/event.h"

namespace tvk {

class UI;

// What a command works with: the screen, the store, the clock, and the side of the pane
// that had the focus.
struct CommandContext {
  UI& ui;
  tovik::Todos& todos;
  const Clock& clock;
  tovik::Side side;
};

// Where a command's keys work.
enum class Scope {
  Panes,  // on either list pane
  Help,   // while the help overlay is shown
};

// One command: the keys that run it, how the help overlay and the README name it, and what
// it does. The panes' key handler dispatches from the table of commands, the help overlay
// lists it, and a test holds the README's key table to it: adding a command is one row and
// its function.
struct Command {
  // A character key matches whatever modifiers it comes with (Ctrl-X runs x); other keys
  // match by their key code.
  std::vector<tui::KeyEvent> keys;
  std::string_view helpKeys;  // the help overlay's key column; empty: not listed there
  std::string_view help;
  std::string_view readmeKeys;  // as the README's key table writes them
  std::string_view readme;
  Scope scope = Scope::Panes;
  // Runs the command on the pane of the side that had the focus. Empty for keys that the
  // pane's own navigation handles (it gets them passed on).
  std::function<void(const CommandContext&)> run;
};

// Every command, in the order of the help overlay and the README.
const std::vector<Command>& Commands();

// The command of the scope that the key runs, or null.
const Command* FindCommand(const tui::KeyEvent& key, Scope scope);

}  // namespace tvk
