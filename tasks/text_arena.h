#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "tasks/compact_text.h"

namespace tasks {

// Keeps the long texts of many records in a few large chunks instead of a heap block each.
// A loaded list holds a line of text for each of up to millions of tasks: in chunks they
// cost no allocator overhead per line, and they lie in file order, so a save that copies
// them out reads memory in one sweep instead of from all over the heap.
//
// A text set by Assign views the arena's bytes, and must not outlive the arena; copying or
// moving it makes a text that owns its bytes. The list loader keeps each block of records
// and its arena together.
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Sets `text` to `bytes`, kept in the arena when they are too many for the word itself.
  void Assign(CompactText& text, std::string_view bytes);

 private:
  // Chunks grow from small (a short list's arena stays small) to this size.
  static constexpr size_t kFirstChunkBytes = 1024;
  static constexpr size_t kLargestChunkBytes = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunkBytes_ = 0;  // the size of the newest regular chunk
  char* free_ = nullptr;   // the unused end of the newest chunk
  size_t freeBytes_ = 0;
};

}  // namespace tasks
