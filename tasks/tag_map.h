#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/compact_text.h"
#include "tasks/length_prefixed.h"

namespace tasks {

// A task's key:value tags, every one of them, in ascending byte order of the keys (a key's
// values in the order they were given), packed in one CompactText. A key may repeat, even
// with the same value: a line may hold "k:1 k:1", and a save writes back what was read.
// Half the tasks of a typical list have no tag and most others one short one, which then
// costs no allocation; as a std::map each tag was a 100-byte node.
class TagMap {
 public:
  using value_type = std::pair<std::string_view, std::string_view>;

  using const_iterator = LengthPrefixedIterator<2>;
  using iterator = const_iterator;

  TagMap() = default;
  // Tags in the order they were read; they are sorted by key, stably.
  TagMap(std::initializer_list<value_type> tags) : TagMap(std::vector<value_type>(tags)) {}
  explicit TagMap(std::vector<value_type>&& tags) : TagMap(std::span(tags)) {}
  // The same, with the tags sorted in place: a decoder passes its scratch space.
  explicit TagMap(std::span<value_type> tags);

  const_iterator begin() const { return const_iterator(packed().data()); }
  const_iterator end() const { return const_iterator(packed().data() + packed().size()); }
  bool empty() const { return packed_.empty(); }
  size_t size() const { return static_cast<size_t>(std::distance(begin(), end())); }
  // The first value of the key.
  std::optional<std::string_view> Find(std::string_view key) const;

  friend bool operator==(const TagMap& a, const TagMap& b) { return a.packed_ == b.packed_; }
  friend std::ostream& operator<<(std::ostream& out, const TagMap& tags);

 private:
  std::string_view packed() const { return packed_.view(); }

  CompactText packed_;
};

}  // namespace tasks
