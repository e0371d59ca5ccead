/*
 * Packs words, each behind its length, into a text whose size is worked out beforehand; adding one
 * word therefore rebuilds the whole text, and iterators taken earlier must not be used afterwards.
 */
#include "tasks/word_list.h"

#include <cstring>

namespace tasks {

WordList::WordList(std::span<const std::string_view> words) {
  size_t size = 0;
  for (std::string_view word : words) size += LengthPrefixedSize(word);
  packed_ = CompactText::Make(size, [words](char* out) {
    for (std::string_view word : words) WriteLengthPrefixed(out, word);
  });
}

void WordList::push_back(std::string_view word) {
  const std::string_view before = packed();
  // `before` views the old text, so packed_ may be replaced only once the callback has copied
  // those bytes.
  packed_ = CompactText::Make(before.size() + LengthPrefixedSize(word), [&](char* out) {
    if (!before.empty()) std::memcpy(out, before.data(), before.size());
    out += before.size();
    WriteLengthPrefixed(out, word);
  });
}

std::ostream& operator<<(std::ostream& out, const WordList& words) {
  out << '{';
  const char* separator = "";
  for (std::string_view word : words) {
    out << separator << '"' << word << '"';
    separator = ", ";
  }
  return out << '}';
}

}  // namespace tasks
