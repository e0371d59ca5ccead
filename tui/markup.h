#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/style.h"

namespace tui {

// A piece of text in one set of attributes.
struct StyledRun {
  std::string text;
  Attr attrs = Attr::None;
  bool operator==(const StyledRun&) const = default;
};

// The inline markup of text views, kept small on purpose:
//   [b] bold   [i] italic   [u] underline   [d] dim   [r] reverse   (each switches it on)
//   [-] switches every attribute off again
//   [[  a literal "["
// Any other "[" shows as it is, so a text that only rarely holds brackets reads well even
// unescaped; EscapeMarkup makes any text show exactly as given.
std::vector<StyledRun> ParseMarkup(std::string_view text);

// The text with every "[" doubled, so that no part of it is read as markup.
std::string EscapeMarkup(std::string_view text);

}  // namespace tui
