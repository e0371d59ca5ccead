#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace tovik {

// The program's one logger: each line goes to standard error behind the local date and time
// ("YYYY/MM/DD HH:MM:SS ") and ends with a line end. Control characters in a message (C0,
// DEL, C1, and bytes that are not UTF-8) are escaped as tasks::EscapeControls does.
//
// While a full-screen UI owns the terminal, lines written to that terminal would garble the
// screen, so the UI may hold them (Hold) and write them out in order when it gives the
// terminal back (Release). When standard error is not that terminal, lines go out at once.
void Log(std::string_view message);

// Logs and exits with status 1.
[[noreturn]] void Fatal(std::string_view message);

// The prefix "YYYY/MM/DD HH:MM:SS " for the current local time.
std::string LogTimestamp();

// Starts holding lines (only when standard error is a terminal); Release writes them out.
void HoldLogWhileScreenIsShown();
void ReleaseHeldLog();

// Tests route log lines to a function of theirs; an empty function restores standard error.
// The function gets each message without the time prefix and line end, at once (never held).
void SetLogSinkForTesting(std::function<void(std::string_view line)> sink);

}  // namespace tovik
