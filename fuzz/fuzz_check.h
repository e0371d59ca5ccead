#pragma once

#include <string>
#include <string_view>

namespace tvk_fuzz {

// Reports a broken property on standard error and aborts. Both libFuzzer and the replay
// runner treat the abort as a failure and name the input that caused it.
[[noreturn]] void Fail(std::string_view what);

// Bytes in double quotes with C escapes for everything outside printable ASCII, so that a
// failure message shows exactly what went in.
std::string ShowBytes(std::string_view bytes);

}  // namespace tvk_fuzz
