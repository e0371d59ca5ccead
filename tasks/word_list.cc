#include "tasks/word_list.h"

#include "tasks/length_prefixed.h"

namespace tasks {

std::string_view WordList::const_iterator::operator*() const {
  const char* at = at_;
  return ReadLengthPrefixed(at);
}

WordList::const_iterator& WordList::const_iterator::operator++() {
  ReadLengthPrefixed(at_);
  return *this;
}

WordList::WordList(std::span<const std::string_view> words) {
  std::string packed;
  for (std::string_view word : words) AppendLengthPrefixed(packed, word);
  packed_ = CompactText(packed);
}

void WordList::push_back(std::string_view word) {
  std::string packed(packed_.view());
  AppendLengthPrefixed(packed, word);
  packed_ = CompactText(packed);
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
