#pragma once

#include <string>
#include <string_view>

namespace tasks {

// Text in double quotes for an error message: a backslash before " and \, C escapes for the
// common control characters, \xNN for the other control bytes, DEL and bytes that are not
// UTF-8, and \u00NN for the C1 controls (U+0080 to U+009F), so that a stray byte in a list
// file shows up in the message instead of acting on the terminal. Other UTF-8 text passes
// unchanged.
std::string QuoteBytes(std::string_view text);

// The same escapes without the quotes and with " and \ as they are: for file names in
// messages, which read as they are typed unless they hold control characters.
std::string EscapeControls(std::string_view text);

}  // namespace tasks
