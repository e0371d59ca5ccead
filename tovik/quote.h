#pragma once

#include <string>
#include <string_view>

namespace tovik {

// Quotes text as a double-quoted literal for messages: a backslash before " and \;
// \a \b \f \n \r \t \v; \xNN for other control bytes, DEL and bytes that are not valid
// UTF-8; \uNNNN or \UNNNNNNNN for other non-printable characters; printable characters,
// non-ASCII letters included, unchanged.
std::string Quote(std::string_view text);

}  // namespace tovik
