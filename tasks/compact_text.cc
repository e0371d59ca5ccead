#include "tasks/compact_text.h"

#include <cstring>
#include <new>

namespace tasks {
namespace {

// A heap block: the text's length, then its bytes.
char* BlockText(uint64_t word) {
  return reinterpret_cast<char*>(word) + sizeof(size_t);
}

size_t BlockSize(uint64_t word) {
  size_t size;
  std::memcpy(&size, reinterpret_cast<const char*>(word), sizeof size);
  return size;
}

}  // namespace

std::string_view CompactText::view() const {
  if (isInline()) {
    return {reinterpret_cast<const char*>(&word_) + 1, static_cast<size_t>((word_ & 0xff) >> 1)};
  }
  return {BlockText(word_), BlockSize(word_)};
}

void CompactText::assign(std::string_view text) {
  // The text may be this object's own (a view of it): build the new form before releasing.
  uint64_t word;
  if (text.size() <= kInlineBytes) {
    word = (uint64_t{text.size()} << 1) | 1;
    if (!text.empty()) std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
  } else {
    char* block = static_cast<char*>(::operator new(sizeof(size_t) + text.size()));
    const size_t size = text.size();
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + sizeof size, text.data(), text.size());
    word = reinterpret_cast<uint64_t>(block);
  }
  release();
  word_ = word;
}

void CompactText::release() {
  if (!isInline()) ::operator delete(reinterpret_cast<char*>(word_));
}

}  // namespace tasks
