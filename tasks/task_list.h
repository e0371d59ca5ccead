#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/result.h"
#include "tasks/todo_task.h"

namespace tasks {

// The UTF-8 byte order mark that may open a list file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A task record in a list. Records are never changed once in a list: a change puts a new
// record (with the same ID) in the old one's place. So a list kept from before (the
// version of a file last read or written, a pane's rows) keeps showing what it held, and
// whoever holds a record holds a value.
using TodoTaskPtr = std::shared_ptr<const TodoTask>;
// A record being built, before it goes into a list.
using NewTaskPtr = std::shared_ptr<TodoTask>;

// An ordered sequence of shared references to task records, in file order. A copy of a
// list shares its records with the original.
//
// The sequence itself is shared between copies until one of them changes it (copy on
// write): the panes take a copy of a list of a million tasks at every refresh, which then
// costs one reference count instead of a million.
class TodoTaskList {
 public:
  TodoTaskList() = default;
  explicit TodoTaskList(std::vector<TodoTaskPtr> tasks)
      : sequence_(std::make_shared<Sequence>(std::move(tasks))) {}

  size_t size() const { return tasks().size(); }
  bool empty() const { return size() == 0; }
  const TodoTaskPtr& operator[](size_t i) const { return tasks()[i]; }
  auto begin() const { return tasks().begin(); }
  auto end() const { return tasks().end(); }
  const std::vector<TodoTaskPtr>& tasks() const { return sequence_ ? sequence_->tasks : kNoTasks; }
  // The sequence to change in place, at once; other copies of the list keep what they had.
  std::vector<TodoTaskPtr>& tasks();

  void Append(TodoTaskPtr task);
  // Puts a new sequence in place of the list's (the Trailer, NewLineEnd and ByteOrderMark
  // stay).
  void Replace(std::vector<TodoTaskPtr> tasks) {
    sequence_ = std::make_shared<Sequence>(std::move(tasks));
  }

  // The first record with this ID, or null.
  TodoTaskPtr Find(int64_t id) const;
  // Position of the first record with this ID, or -1.
  int64_t IndexOf(int64_t id) const;
  // The greatest ID on the list, 0 when empty.
  int64_t MaxID() const;

  // Comment and blank lines that came after the last task of the file, each with its own
  // line end (the last of them as written: none, or a bare carriage return, maybe). They
  // stay at the end of the file when it is saved.
  std::string Trailer;
  // Whether the file starts with a UTF-8 byte order mark (as Notepad writes one): it is no
  // part of the first line, and a save writes it back before that line.
  bool ByteOrderMark = false;
  // The line end of a task whose End is Unset: that of the file's first line, so that a
  // task added to a list shared with a Windows machine ends as the file's lines do.
  LineEnd NewLineEnd = LineEnd::Lf;

 private:
  struct Sequence {
    explicit Sequence(std::vector<TodoTaskPtr> all) : tasks(std::move(all)) {}
    std::vector<TodoTaskPtr> tasks;
    // Whether the IDs rise strictly from first to last, as a loaded list's do, so that a
    // task is found by halving; worked out at the first look-up after a change.
    mutable enum class Order : uint8_t { Unknown, Ascending, Other } order = Order::Unknown;
  };

  static const std::vector<TodoTaskPtr> kNoTasks;
  std::shared_ptr<Sequence> sequence_;
};

}  // namespace tasks
