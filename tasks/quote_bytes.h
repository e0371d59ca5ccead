#pragma once

#include <string>
#include <string_view>

namespace tasks {

// Text in double quotes for an error message: a backslash before " and \, C escapes for the
// common control characters and \xNN for the other control bytes and DEL, so that a stray
// byte in a list file shows up in the message instead of garbling the terminal. Bytes from
// 0x80 up pass unchanged (they are usually UTF-8 text).
std::string QuoteBytes(std::string_view text);

}  // namespace tasks
