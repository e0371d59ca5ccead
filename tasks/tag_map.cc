#include "tasks/tag_map.h"

#include <algorithm>

namespace tasks {

TagMap::TagMap(std::span<value_type> tags) {
  const auto by_key = [](const value_type& a, const value_type& b) { return a.first < b.first; };
  // Tags read from a line are mostly one or two in order already. Otherwise a stable sort
  // keeps a key's values in reading order; sorting once keeps a line of thousands of tags
  // from costing their square.
  if (!std::is_sorted(tags.begin(), tags.end(), by_key)) {
    std::stable_sort(tags.begin(), tags.end(), by_key);
  }
  size_t size = 0;
  for (const auto& [key, value] : tags) size += LengthPrefixedSize(key) + LengthPrefixedSize(value);
  packed_ = CompactText::Make(size, [&](char* out) {
    for (const auto& [key, value] : tags) {
      WriteLengthPrefixed(out, key);
      WriteLengthPrefixed(out, value);
    }
  });
}

std::optional<std::string_view> TagMap::Find(std::string_view key) const {
  for (const auto& [k, value] : *this) {
    if (k == key) return value;
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const TagMap& tags) {
  out << '{';
  const char* separator = "";
  for (const auto& [key, value] : tags) {
    out << separator << '"' << key << "\": \"" << value << '"';
    separator = ", ";
  }
  return out << '}';
}

}  // namespace tasks
