#include "tasks/compact_text.h"

#include <cstring>
#include <new>
#include <utility>

namespace tasks {
char* CompactText::allocate(size_t size) {
  if (size <= kInlineBytes) {
    word_ = (uint64_t{size} << 1) | 1;
    return reinterpret_cast<char*>(&word_) + 1;
  }
  char* block = static_cast<char*>(::operator new(sizeof(size_t) + size));
  std::memcpy(block, &size, sizeof size);
  word_ = reinterpret_cast<uint64_t>(block);
  return block + sizeof size;
}

void CompactText::assign(std::string_view text) {
  // The text may be this object's own (a view of it): the new form is made before the old
  // one is released.
  CompactText made = Make(text.size(), [text](char* bytes) {
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  });
  release();
  word_ = std::exchange(made.word_, kEmpty);
}

void CompactText::release() {
  if ((word_ & 3) == 0) ::operator delete(reinterpret_cast<char*>(word_));
}

}  // namespace tasks
