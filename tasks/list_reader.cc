#include "tasks/list_reader.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "tasks/byte_classes.h"
#include "tasks/list_file.h"
#include "tasks/quote_bytes.h"

namespace tasks {

NewTaskPtr RecordBlocks::Next() {
  if (used_ == size_) {
    size_ = std::min(size_ == 0 ? kFirstBlock : 2 * size_, kLargestBlock);
    block_ = std::make_shared<Block>(size_);
    used_ = 0;
  }
  return NewTaskPtr(block_, &block_->records[used_++]);
}

Status ListReader::AddLine(std::string_view line, bool fed) {
  ++line_number_;
  if (at_file_start_) {
    at_file_start_ = false;
    if (line.starts_with(kByteOrderMark)) {
      line.remove_prefix(kByteOrderMark.size());
      byte_order_mark_ = true;
      if (line.empty() && !fed) return {};  // the mark alone: no line follows it
    }
  }
  if (line.size() > kMaxLineBytes) return LineTooLong(line_number_);
  // A last line without a line feed keeps its ending as written: none, or a bare CR.
  LineEnd end = fed ? LineEnd::Lf : LineEnd::None;
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
    end = fed ? LineEnd::CrLf : LineEnd::Cr;
  }
  if (!read_a_line_) {
    read_a_line_ = true;
    if (end != LineEnd::None) newLineEnd_ = FollowedEnd(end, newLineEnd_);
  } else if (end == LineEnd::None && newLineEnd_ == LineEnd::CrLf && line.size() >= kMaxLineBytes) {
    // A last line without a line end is written with the file's once a line follows it:
    // counted with it, it must still be a line the file may hold, or the next reading would
    // refuse the list.
    return LineTooLong(line_number_);
  }
  const std::string_view trimmed = TrimLine(line);
  if (trimmed.empty() || trimmed.starts_with('#')) {
    pending_.append(line);
    pending_.append(LineEndBytes(end));
    return {};
  }
  NewTaskPtr task = records_.Next();
  scanner_.Decode(line, *task, &records_.text());
  task->ID = ++last_id_;
  if (line != trimmed) task->Raw = std::string(line);
  task->Preamble = std::move(pending_);
  pending_.clear();
  task->Pristine = true;
  task->End = end;
  tasks_.push_back(std::move(task));
  return {};
}

Status ListReader::AddPiece(std::string_view data) {
  for (size_t feed; (feed = data.find('\n')) != std::string_view::npos;) {
    Status added;
    if (unfinished_.empty()) {
      added = AddLine(data.substr(0, feed), true);
    } else {
      unfinished_.append(data.substr(0, feed));
      added = AddLine(unfinished_, true);
      unfinished_.clear();
    }
    if (!added) return added;
    data.remove_prefix(feed + 1);
  }
  unfinished_.append(data);
  // Stop early rather than reading a file without line feeds to its end (the first line
  // may have a byte order mark before it).
  if (unfinished_.size() <= kMaxLineBytes + (at_file_start_ ? kByteOrderMark.size() : 0)) {
    return {};
  }
  return LineTooLong(line_number_ + 1);
}

void ListReader::Absorb(ListReader&& later) {
  std::vector<NewTaskPtr>& tasks = later.tasks_;
  for (const NewTaskPtr& task : tasks) task->ID += last_id_;
  if (!tasks.empty() && !pending_.empty()) {
    TodoTask& first = *tasks.front();
    first.Preamble = pending_ + std::string(first.Preamble.view());
    pending_.clear();
  }
  if (tasks_.empty()) {
    tasks_ = std::move(tasks);
  } else {
    tasks_.insert(tasks_.end(), std::make_move_iterator(tasks.begin()),
                  std::make_move_iterator(tasks.end()));
  }
  pending_ += later.pending_;
  if (later.line_number_ > 0) at_file_start_ = false;
  if (!read_a_line_) {
    read_a_line_ = later.read_a_line_;
    newLineEnd_ = later.newLineEnd_;
  }
  unfinished_ = std::move(later.unfinished_);
  line_number_ += later.line_number_;
  last_id_ += later.last_id_;
}

Result<TodoTaskList> ListReader::Finish() && {
  if (!unfinished_.empty()) {
    if (Status added = AddLine(unfinished_, false); !added) return added.error();
  }
  // From here on the records are values: the list holds them as such.
  TodoTaskList list(std::vector<TodoTaskPtr>(std::make_move_iterator(tasks_.begin()),
                                             std::make_move_iterator(tasks_.end())));
  list.Trailer = std::move(pending_);
  list.NewLineEnd = newLineEnd_;
  list.ByteOrderMark = byte_order_mark_;
  return list;
}

std::string ListReader::Where(int64_t line_number) const {
  return EscapeControls(path_) + ":" + std::to_string(line_number) + ": ";
}

Error ListReader::LineTooLong(int64_t line_number) const {
  return Error{Where(line_number) + "line too long (more than " + std::to_string(kMaxLineBytes) +
               " bytes)"};
}

}  // namespace tasks
