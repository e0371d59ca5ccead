#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tasks/compact_text.h"
#include "tasks/length_prefixed.h"

namespace tasks {

// An ordered sequence of words (a task's projects or contexts), packed in one CompactText:
// most tasks have none or one short word, which then costs no allocation at all. The list
// keeps the words in the order they were given; the decoder gives them unique and sorted.
class WordList {
 public:
  using const_iterator = LengthPrefixedIterator<1>;
  using iterator = const_iterator;
  using value_type = std::string_view;

  WordList() = default;
  WordList(std::initializer_list<std::string_view> words) : WordList(std::span(words)) {}
  explicit WordList(std::span<const std::string_view> words);

  const_iterator begin() const { return const_iterator(packed().data()); }
  const_iterator end() const { return const_iterator(packed().data() + packed().size()); }
  bool empty() const { return packed_.empty(); }
  size_t size() const { return static_cast<size_t>(std::distance(begin(), end())); }
  // Adds a word at the end.
  void push_back(std::string_view word);

  friend bool operator==(const WordList& a, const WordList& b) { return a.packed_ == b.packed_; }
  friend std::ostream& operator<<(std::ostream& out, const WordList& words);

 private:
  std::string_view packed() const { return packed_.view(); }

  CompactText packed_;
};

}  // namespace tasks
