#pragma once

#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "cmd/tvk/clock.h"
#include "tovik/todos.h"
#include "tui/event.h"
#include "tui/table.h"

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

using CommandFunc = std::function<void(const CommandContext&)>;

// Where a command's keys work.
enum class Scope {
  Panes,  // on either list pane
  Help,   // while the help overlay is shown
};

// One command: the keys that run it, how the help overlay and the README name it, and what
// it does. The table is the one place a key is bound: the panes' key handler dispatches
// from it, the panes move and the help scrolls by its motions, the help overlay lists it,
// and a test holds the README's key table to it. Adding a command is one row and its
// function.
struct Command {
  // Each key matches only as written, modifiers included: Ctrl-X is not x, and a key with
  // no command does nothing.
  std::vector<tui::KeyEvent> keys;
  std::string_view helpKeys;  // the help overlay's key column; empty: not listed there
  std::string_view help;
  std::string_view readmeKeys;  // as the README's key table writes them
  std::string_view readme;
  Scope scope = Scope::Panes;
  // What the keys do: a function run on the pane of the side that had the focus, or a motion
  // of that pane's table (the same keys scroll the help).
  std::variant<CommandFunc, tui::TableMotion> action;
};

// Every command, in the order of the help overlay and the README.
const std::vector<Command>& Commands();

// The command of the scope that the key runs, or null.
const Command* FindCommand(const tui::KeyEvent& key, Scope scope);

}  // namespace tvk
