#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/event.h"

namespace tui {

// Keys as text, so that a test reads Send("<tab>jjx") and a failure names the key.
//
// A character stands for itself ("j", "J", "é"), except "<space>" and "<lt>" for "<" (">"
// may be written "<gt>"). Other keys: "<ret>" <tab> <s-tab> (Backtab) <backspace> <esc>
// <del> <ins> <up> <down> <left> <right> <home> <end> <pgup> <pgdn> <f1>..<f12>. Modifiers
// go in front, in the order c- a- s-: "<c-x>" (Ctrl-x, lower-case letter), "<a-j>",
// "<c-left>", "<s-up>", "<c-space>", "<a-lt>". A character that cannot be shown is
// written "<u+XXXX>".
std::string ToString(const KeyEvent& key);

// Reads keys written as ToString writes them; bytes that are not UTF-8 each read as U+FFFD.
// A "<" is always the start of a key name (a literal one is "<lt>"): an unknown or unclosed
// name is skipped and, when `error` is given, named there, so that a test that mistypes a
// key fails instead of typing the name as text.
std::vector<KeyEvent> ParseKeys(std::string_view text, std::string* error = nullptr);

// Any event as text, as its operator<< (event.h) writes it.
std::string ToString(const Event& event);

}  // namespace tui
