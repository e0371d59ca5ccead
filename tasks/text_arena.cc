#include "tasks/text_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tasks {

void TextArena::Assign(CompactText& text, std::string_view bytes) {
  if (bytes.size() <= CompactText::kInlineBytes) {
    text = bytes;
    return;
  }
  // A block as CompactText reads it (the length, then the bytes), 8-byte aligned.
  const size_t room = (sizeof(size_t) + bytes.size() + 7) / 8 * 8;
  if (room > freeBytes_) {
    chunkBytes_ = std::clamp(2 * chunkBytes_, kFirstChunkBytes, kLargestChunkBytes);
    // A text longer than a chunk gets one of its own.
    const size_t size = std::max(chunkBytes_, room);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = chunks_.back().get();
    freeBytes_ = size;
  }
  char* block = free_;
  const size_t size = bytes.size();
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, bytes.data(), size);
  free_ += room;
  freeBytes_ -= room;
  text.release();
  text.word_ = reinterpret_cast<uint64_t>(block) | CompactText::kArena;
}

}  // namespace tasks
