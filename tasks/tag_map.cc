#include "tasks/tag_map.h"

#include <algorithm>
#include <string>

#include "tasks/length_prefixed.h"

namespace tasks {

TagMap::value_type TagMap::const_iterator::operator*() const {
  const char* at = at_;
  const std::string_view key = ReadLengthPrefixed(at);
  return {key, ReadLengthPrefixed(at)};
}

TagMap::const_iterator& TagMap::const_iterator::operator++() {
  ReadLengthPrefixed(at_);
  ReadLengthPrefixed(at_);
  return *this;
}

TagMap::TagMap(std::vector<value_type> tags) {
  // A stable sort keeps equal keys in reading order, so the last of each run is the one
  // that stays. Sorting once keeps a line of thousands of tags from costing their square.
  std::stable_sort(tags.begin(), tags.end(),
                   [](const value_type& a, const value_type& b) { return a.first < b.first; });
  std::string packed;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i + 1 < tags.size() && tags[i + 1].first == tags[i].first) continue;
    AppendLengthPrefixed(packed, tags[i].first);
    AppendLengthPrefixed(packed, tags[i].second);
  }
  packed_ = CompactText(packed);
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
