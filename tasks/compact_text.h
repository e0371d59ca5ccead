#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace tasks {

class TextArena;

// Text in one machine word: up to seven bytes inside the word, longer text in one heap
// block that starts with its length. A task record has several fields that are empty or
// a few bytes long for almost every task (priority, markers, tags, the blanks and comments
// around a line); as std::string each would cost 32 bytes of every record, a third of the
// memory of a loaded list of a million tasks. The text is set whole, never edited in place.
//
// A text made by a TextArena views bytes that the arena owns instead (see there). Copying
// or moving it gives a text that owns a copy of its bytes, so that only the text made by
// the arena depends on the arena's life.
class CompactText {
 public:
  // Implicit, from any text and to a view, so that the fields read and take text as the
  // std::string fields that they replace did.
  CompactText() = default;
  CompactText(std::string_view text) { assign(text); }
  CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
  CompactText(const char* text) : CompactText(std::string_view(text)) {}
  CompactText(const CompactText& other) : CompactText(other.view()) {}
  // Not noexcept: a text viewing an arena's bytes is copied.
  CompactText(CompactText&& other) {
    if (other.isArena()) {
      assign(other.view());
    } else {
      word_ = other.word_;
    }
    other.word_ = kEmpty;
  }
  CompactText& operator=(const CompactText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&& other) {
    if (this != &other) {
      if (other.isArena()) {
        assign(other.view());
      } else {
        release();
        word_ = other.word_;
      }
      other.word_ = kEmpty;
    }
    return *this;
  }
  ~CompactText() { release(); }

  // Text of `size` bytes that write(char* bytes) puts in place, with no copy in between.
  template <typename Write>
  static CompactText Make(size_t size, Write write) {
    CompactText text;
    write(text.allocate(size));
    return text;
  }

  std::string_view view() const {
    if (isInline()) {
      return {reinterpret_cast<const char*>(&word_) + 1, static_cast<size_t>((word_ & 0xff) >> 1)};
    }
    const char* block = reinterpret_cast<const char*>(word_ & ~kArena);
    size_t size;
    std::memcpy(&size, block, sizeof size);
    return {block + sizeof size, size};
  }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  size_t size() const { return view().size(); }
  bool empty() const { return word_ == kEmpty; }
  char operator[](size_t i) const { return view()[i]; }
  void clear() {
    release();
    word_ = kEmpty;
  }

  friend bool operator==(const CompactText& a, const CompactText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const CompactText& text) {
    return out << text.view();
  }

 private:
  friend class TextArena;

  // The word's lowest bits tell the forms apart. Lowest bit set (odd): the text is inside
  // the word, its length times two plus one in the lowest byte and its bytes in the seven
  // others. Otherwise the word is the address of a block that starts with the length;
  // blocks are aligned to 8 bytes at least, which leaves the second bit (kArena) to say
  // whether the block is an arena's or this text's own heap block.
  static_assert(std::endian::native == std::endian::little, "the inline form's byte order");
  static constexpr size_t kInlineBytes = sizeof(uint64_t) - 1;
  static constexpr uint64_t kEmpty = 1;
  static constexpr uint64_t kArena = 2;

  bool isInline() const { return (word_ & 1) != 0; }
  bool isArena() const { return (word_ & 3) == kArena; }
  // Room for `size` bytes in an empty text, in the form that the size calls for.
  char* allocate(size_t size);
  void assign(std::string_view text);
  void release();

  uint64_t word_ = kEmpty;
};

}  // namespace tasks
