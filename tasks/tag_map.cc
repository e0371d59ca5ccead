#include "tasks/tag_map.h"

#include <algorithm>

namespace tasks {

TagMap::TagMap(std::span<value_type> tags) {
  const auto by_key = [](const value_type& a, const value_type& b) { return a.first < b.first; };
  // Tags read from a line are mostly one or two in order already. Otherwise a stable sort
  // keeps equal keys in reading order, so the last of each run is the one that stays;
  // sorting once keeps a line of thousands of tags from costing their square.
  if (!std::is_sorted(tags.begin(), tags.end(), by_key)) {
    std::stable_sort(tags.begin(), tags.end(), by_key);
  }
  const auto replaced = [&tags](size_t i) {
    return i + 1 < tags.size() && tags[i + 1].first == tags[i].first;
  };
  size_t size = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!replaced(i))
      size += LengthPrefixedSize(tags[i].first) + LengthPrefixedSize(tags[i].second);
  }
  packed_ = CompactText::Make(size, [&](char* out) {
    for (size_t i = 0; i < tags.size(); ++i) {
      if (replaced(i)) continue;
      WriteLengthPrefixed(out, tags[i].first);
      WriteLengthPrefixed(out, tags[i].second);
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
