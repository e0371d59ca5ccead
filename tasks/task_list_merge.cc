#include "tasks/task_list_merge.h"

#include <optional>
#include <unordered_map>

#include "tasks/line_merge.h"
#include "tasks/list_file.h"
#include "tasks/list_lines.h"

namespace tasks {
namespace {

// Beyond this many task lines of theirs to read, reading the whole version once costs less
// than reading them one by one.
constexpr size_t kReadWholeFrom = 256;

// The tasks of theirs' lines, read when the merge needs them: the lines that differ from
// the base, and those that go into a list. A small change reads a few lines; a version
// that differs all over is read whole, once.
class TheirTasks {
 public:
  TheirTasks(std::string_view content, const FileLines& file, const std::string& path)
      : content_(content), file_(file), path_(path) {}

  const TodoTask& At(size_t line) {
    if (auto found = read_.find(line); found != read_.end()) return *found->second;
    if (!whole_ && read_.size() >= kReadWholeFrom) ReadWhole();
    if (whole_) return *wholeTask_[line];
    return *read_.emplace(line, TaskOfLine(file_.lines[line], path_)).first->second;
  }

  // A record of its own for the line, to be numbered and placed.
  NewTaskPtr Copy(size_t line) {
    auto copy = std::make_shared<TodoTask>(At(line));
    copy->Preamble.clear();
    return copy;
  }

 private:
  void ReadWhole() {
    whole_ = true;
    Result<TodoTaskList> read = ParseTaskList(content_, path_);
    if (!read) return;  // the lines were checked: it reads
    wholeList_ = std::move(read).value();
    wholeTask_.assign(file_.lines.size(), nullptr);
    size_t next = 0;
    for (size_t i = 0; i < file_.lines.size() && next < wholeList_.size(); ++i) {
      if (file_.lines[i].isTask) wholeTask_[i] = wholeList_[next++].get();
    }
  }

  std::string_view content_;
  const FileLines& file_;
  const std::string& path_;
  std::unordered_map<size_t, TodoTaskPtr> read_;
  bool whole_ = false;
  TodoTaskList wholeList_;
  std::vector<const TodoTask*> wholeTask_;
};

// A comment or blank line of theirs as the reader keeps it: a last line without a line
// feed gets the file's line end.
std::string CommentOf(const FileLine& line, LineEnd newLineEnd) {
  std::string bytes(line.bytes);
  if (bytes.ends_with('\r')) {
    bytes += '\n';
  } else if (!bytes.ends_with('\n')) {
    bytes += LineEndBytes(newLineEnd);
  }
  return bytes;
}

// Appends the record with the comment lines before it as its Preamble (a copy of it, when
// its own differ).
void Place(TodoTaskList& list, TodoTaskPtr task, std::string& preamble) {
  if (task->Preamble != preamble) {
    auto copy = std::make_shared<TodoTask>(*task);
    copy->Preamble = preamble;
    task = std::move(copy);
  }
  preamble.clear();
  list.Append(std::move(task));
}

std::vector<uint64_t> Hashes(const std::vector<ListLine>& lines) {
  std::vector<uint64_t> hashes(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) hashes[i] = lines[i].hash;
  return hashes;
}

}  // namespace

Result<TaskListMerge> MergeTaskLists(const TodoTaskList& base, const TodoTaskList& ours,
                                     std::string_view theirs, const std::string& path,
                                     int64_t& nextID) {
  Result<FileLines> read = LinesOfFile(theirs, path);
  if (!read) return read.error();
  const FileLines& file = *read;
  const std::vector<ListLine> baseLines = LinesOf(base);
  const std::vector<ListLine> ourLines = LinesOf(ours);
  const std::vector<uint64_t> baseHashes = Hashes(baseLines);
  const std::vector<uint64_t> ourHashes = Hashes(ourLines);
  std::vector<uint64_t> theirHashes(file.lines.size());
  for (size_t i = 0; i < file.lines.size(); ++i) theirHashes[i] = file.lines[i].hash;
  TheirTasks theirTasks(theirs, file, path);

  auto baseTask = [&](size_t line) -> const TodoTask* {
    return baseLines[line].isTask ? base[baseLines[line].task].get() : nullptr;
  };
  auto ourTask = [&](size_t line) -> const TodoTaskPtr* {
    return ourLines[line].isTask ? &ours[ourLines[line].task] : nullptr;
  };

  // Ours keeps its tasks' IDs: a task changed by a command is the base task with its ID.
  const VersionChange ourChange = DiffVersion(
      baseHashes, ourHashes,
      [&](size_t b, size_t o) {
        const TodoTask* was = baseTask(b);
        const TodoTaskPtr* is = ourTask(o);
        return was != nullptr && is != nullptr && was->ID == (*is)->ID;
      },
      false);
  // Another program's change keeps a task's description, or else its place (an editor's
  // fix of a typo in the description).
  const VersionChange theirChange = DiffVersion(
      baseHashes, theirHashes,
      [&](size_t b, size_t t) {
        const TodoTask* was = baseTask(b);
        return was != nullptr && file.lines[t].isTask && theirTasks.At(t).Todo == was->Todo;
      },
      true);
  const LineMerge merge = MergeLines(ourChange, theirChange, ourHashes, theirHashes);

  TaskListMerge result;
  result.merged.NewLineEnd = file.lines.empty() ? ours.NewLineEnd : file.newLineEnd;
  std::vector<bool> oursKept(ours.size(), false);
  std::vector<TodoTaskPtr> placedTheirs(file.lines.size());
  std::string preamble;
  for (const MergedLine& line : merge.lines) {
    if (line.from == MergedLine::From::Ours) {
      const ListLine& own = ourLines[line.line];
      if (!own.isTask) {
        preamble += CommentBytes(ours, own);
        continue;
      }
      oursKept[own.task] = true;
      Place(result.merged, ours[own.task], preamble);
      continue;
    }
    const FileLine& their = file.lines[line.line];
    if (!their.isTask) {
      preamble += CommentOf(their, file.newLineEnd);
      continue;
    }
    NewTaskPtr task = theirTasks.Copy(line.line);
    const TodoTaskPtr* own = line.ours ? ourTask(*line.ours) : nullptr;
    if (own != nullptr) {
      task->ID = (*own)->ID;
      oursKept[ourLines[*line.ours].task] = true;
    } else {
      task->ID = nextID++;
    }
    task->Preamble = preamble;
    preamble.clear();
    placedTheirs[line.line] = task;
    if (own != nullptr) {
      result.changed.emplace_back(*own, task);
    } else {
      result.added.push_back(task);
    }
    result.merged.Append(std::move(task));
  }
  result.merged.Trailer = std::move(preamble);
  preamble.clear();
  for (size_t i = 0; i < ours.size(); ++i) {
    if (!oursKept[i]) result.removed.push_back(ours[i]);
  }
  for (const MergeConflict& conflict : merge.conflicts) {
    if (const TodoTaskPtr* own = ourTask(conflict.ours)) result.conflicts.push_back(*own);
  }
  for (size_t index : merge.revived) {
    const MergedLine& line = merge.lines[index];
    if (line.from == MergedLine::From::Ours) {
      if (const TodoTaskPtr* own = ourTask(line.line)) result.revived.push_back(*own);
    } else if (placedTheirs[line.line]) {
      result.revived.push_back(placedTheirs[line.line]);
    }
  }

  // Theirs as tasks, each numbered as the task of ours it stands for, so that the next
  // merge pairs a command's change with the task it changed.
  std::vector<std::optional<size_t>> baseOfTheirs(file.lines.size());
  for (size_t b = 0; b < theirChange.base.size(); ++b) {
    if (theirChange.base[b].fate != VersionChange::Fate::Dropped) {
      baseOfTheirs[theirChange.base[b].line] = b;
    }
  }
  result.theirs.NewLineEnd = file.newLineEnd;
  for (size_t t = 0; t < file.lines.size(); ++t) {
    const FileLine& their = file.lines[t];
    if (!their.isTask) {
      preamble += CommentOf(their, file.newLineEnd);
      continue;
    }
    if (placedTheirs[t]) {
      Place(result.theirs, placedTheirs[t], preamble);
      continue;
    }
    std::optional<int64_t> id;
    if (const std::optional<size_t> b = baseOfTheirs[t]) {
      const VersionChange::BaseLine& own = ourChange.base[*b];
      const TodoTaskPtr* ourLine =
          own.fate == VersionChange::Fate::Dropped ? nullptr : ourTask(own.line);
      const bool bothKept = own.fate == VersionChange::Fate::Kept &&
                            theirChange.base[*b].fate == VersionChange::Fate::Kept;
      if (ourLine != nullptr && bothKept) {
        Place(result.theirs, *ourLine, preamble);
        continue;
      }
      if (ourLine != nullptr) {
        id = (*ourLine)->ID;
      } else if (const TodoTask* was = baseTask(*b)) {
        id = was->ID;
      }
    }
    NewTaskPtr task = theirTasks.Copy(t);
    task->ID = id ? *id : nextID++;
    Place(result.theirs, std::move(task), preamble);
  }
  result.theirs.Trailer = std::move(preamble);

  // The same lines, in the same order: what theirs holds is already all of it.
  result.sameAsTheirs = merge.lines.size() == file.lines.size();
  for (size_t i = 0; result.sameAsTheirs && i < merge.lines.size(); ++i) {
    const MergedLine& line = merge.lines[i];
    result.sameAsTheirs = line.from == MergedLine::From::Theirs
                              ? line.line == i
                              : ourHashes[line.line] == theirHashes[i];
  }
  return result;
}

}  // namespace tasks
