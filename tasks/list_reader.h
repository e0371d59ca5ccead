#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tasks/line_scanner.h"
#include "tasks/result.h"
#include "tasks/task_list.h"
#include "tasks/text_arena.h"

namespace tasks {

// The records of one load, made in blocks: one allocation holds many records, and each
// record's shared pointer shares the ownership of its block (an aliasing pointer), so a
// block lives while any of its records does. A list of a million tasks then costs a few
// hundred allocations for its records instead of a million, with no allocator overhead per
// record, and the records lie in file order, which keeps saving and drawing them fast.
// Each block keeps the texts of its records' lines in an arena of its own.
class RecordBlocks {
 public:
  NewTaskPtr Next();
  // The arena of the record that Next gave last.
  TextArena& text() { return block_->text; }

 private:
  // Small lists stay small; large ones waste at most one partly used block.
  static constexpr size_t kFirstBlock = 16;
  static constexpr size_t kLargestBlock = 4096;

  struct Block {
    explicit Block(size_t size) : records(std::make_unique<TodoTask[]>(size)) {}
    TextArena text;  // declared first, so that it goes after the records that view it
    std::unique_ptr<TodoTask[]> records;
  };

  std::shared_ptr<Block> block_;
  size_t used_ = 0;
  size_t size_ = 0;
};

// Turns the lines of a list file into a task list, keeping what a lossless save needs. The
// bytes come in pieces cut anywhere; a stretch of the file may be read by a reader of its
// own and joined to the reader of the bytes before it.
class ListReader {
 public:
  // Where the bytes come from: the file's start, where a byte order mark may stand, or a
  // stretch from within it, where the same bytes are a character of a line.
  enum class Start : uint8_t { FileStart, WithinFile };

  // `path` names the file in errors; it must outlive the reader.
  explicit ListReader(const std::string& path, Start start = Start::FileStart)
      : path_(path), at_file_start_(start == Start::FileStart) {}

  // The next bytes of the file, cut anywhere: whole lines go to AddLine as they stand, and
  // only a line that straddles two pieces is copied.
  Status AddPiece(std::string_view data);

  // Whether the bytes so far end with a line feed (or there were none).
  bool AtLineStart() const { return unfinished_.empty(); }

  // Goes on as if the bytes that `later` read had come here. This reader must be at a line
  // start, and `later` must have had no error. Its tasks are numbered on from this
  // reader's, and the comment lines at the end of this reader's bytes go before its first
  // task. The list's NewLineEnd stays this reader's unless it has read no line.
  void Absorb(ListReader&& later);

  // After the last piece: the text after the last line feed is a last line.
  Result<TodoTaskList> Finish() &&;

 private:
  // One line without its line feed; `fed` when one followed it. A carriage return at its
  // end is part of the line end.
  Status AddLine(std::string_view line, bool fed);
  std::string Where(int64_t line_number) const;
  Error LineTooLong(int64_t line_number) const;

  const std::string& path_;
  int64_t line_number_ = 0;
  int64_t last_id_ = 0;
  bool read_a_line_ = false;  // the first line has set the list's NewLineEnd
  bool at_file_start_;        // the next line is the file's first
  bool byte_order_mark_ = false;
  std::string pending_;     // comment and blank lines not yet given to a task
  std::string unfinished_;  // bytes of AddPiece after the last line feed so far
  LineScanner scanner_;
  RecordBlocks records_;
  std::vector<NewTaskPtr> tasks_;  // in file order; their IDs change when joined
  LineEnd newLineEnd_ = LineEnd::Lf;
};

}  // namespace tasks
