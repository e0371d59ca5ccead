#include "tasks/task_list_merge.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "tasks/line_merge.h"
#include "tasks/list_file.h"
#include "tasks/list_lines.h"

namespace tasks {
namespace {

// Beyond this many task lines of theirs to read, reading the whole stretch once costs less
// than reading them one by one.
constexpr size_t kReadWholeFrom = 256;

// A list is cut into units for the merge: each task with the comment lines before it, and,
// last, the Trailer. A unit is what a command replaces whole, so comparing units finds where
// two versions differ without looking at their lines.
size_t UnitCount(const TodoTaskList& list) {
  return list.size() + 1;
}

// The bytes a save writes for a unit, in its pieces.
struct UnitBytes {
  std::string_view preamble;
  std::string_view text;
  std::string_view end;
  size_t size() const { return preamble.size() + text.size() + end.size(); }
  // Whether the unit ends the file: its last line ends as only a file's last line may (with
  // nothing, or a bare CR), so that it stands for itself only at the end of theirs too.
  bool EndsFile() const {
    const std::string_view last = !end.empty() ? end : !text.empty() ? text : preamble;
    return !last.empty() && !last.ends_with('\n');
  }
};

UnitBytes BytesOf(const TodoTaskList& list, size_t unit, std::string& scratch) {
  if (unit == list.size()) return {list.Trailer, {}, {}};
  const TodoTask& task = *list[unit];
  const bool last = unit + 1 == list.size() && list.Trailer.empty();
  return {task.Preamble.view(), WrittenText(task, scratch),
          LineEndBytes(WrittenEnd(task.End, list.NewLineEnd, last))};
}

// Whether `content` holds the unit's bytes at `at` (and `at` moves past them).
bool MatchesAt(std::string_view content, size_t& at, const UnitBytes& unit) {
  if (content.size() - at < unit.size()) return false;
  if (unit.EndsFile() && content.size() - at != unit.size()) return false;
  size_t here = at;
  for (std::string_view piece : {unit.preamble, unit.text, unit.end}) {
    if (content.compare(here, piece.size(), piece) != 0) return false;
    here += piece.size();
  }
  at = here;
  return true;
}

// Whether `content` holds the unit's bytes right before `end` (and `end` moves before them),
// not before `floor`, starting at a line start: the end of a longer line is not the line.
bool MatchesBefore(std::string_view content, size_t floor, size_t& end, const UnitBytes& unit) {
  if (end - floor < unit.size()) return false;
  if (unit.EndsFile() && end != content.size()) return false;
  size_t here = end - unit.size();
  const size_t start = here;
  if (start > 0 && content[start - 1] != '\n') return false;
  for (std::string_view piece : {unit.preamble, unit.text, unit.end}) {
    if (content.compare(here, piece.size(), piece) != 0) return false;
    here += piece.size();
  }
  end = start;
  return true;
}

// Where two versions differ: the units they share at the start and at the end.
struct Ends {
  size_t front = 0;
  size_t back = 0;
};

// Ours came from the base by commands, which put a new record in the place of each task
// they change: the same record is the same unit, and no bytes need comparing.
Ends OurEnds(const TodoTaskList& base, const TodoTaskList& ours) {
  const size_t nb = UnitCount(base);
  const size_t no = UnitCount(ours);
  auto same = [&](size_t b, size_t o) {
    const bool trailer = b == base.size();
    if (trailer != (o == ours.size())) return false;
    return trailer ? base.Trailer == ours.Trailer : base[b] == ours[o];
  };
  Ends ends;
  while (ends.front < nb && ends.front < no && same(ends.front, ends.front)) ++ends.front;
  while (ends.back < nb - ends.front && ends.back < no - ends.front &&
         same(nb - 1 - ends.back, no - 1 - ends.back)) {
    ++ends.back;
  }
  return ends;
}

// Theirs is bytes: the base's units are looked for at its start and its end. `from` and
// `to` are where its bytes between those units lie.
struct TheirEnds : Ends {
  size_t from = 0;
  size_t to = 0;
};

TheirEnds FindTheirEnds(const TodoTaskList& base, std::string_view theirs) {
  const size_t nb = UnitCount(base);
  std::string scratch;
  TheirEnds ends;
  ends.to = theirs.size();
  // The Trailer is found only at the end: the end walk takes it first.
  while (ends.front + 1 < nb && MatchesAt(theirs, ends.from, BytesOf(base, ends.front, scratch))) {
    ++ends.front;
  }
  while (ends.back < nb - ends.front &&
         MatchesBefore(theirs, ends.from, ends.to, BytesOf(base, nb - 1 - ends.back, scratch))) {
    ++ends.back;
  }
  return ends;
}

// The number of bytes a save writes for the base's units [from, to).
size_t BytesOfUnits(const TodoTaskList& list, size_t from, size_t to) {
  std::string scratch;
  size_t bytes = 0;
  for (size_t unit = from; unit < to; ++unit) bytes += BytesOf(list, unit, scratch).size();
  return bytes;
}

// A stretch of units merged line by line: the base's units [baseFrom, baseTo), ours'
// [ourFrom, ourTo) and theirs' bytes [theirFrom, theirTo).
struct Window {
  size_t baseFrom = 0, baseTo = 0;
  size_t ourFrom = 0, ourTo = 0;
  size_t theirFrom = 0, theirTo = 0;
  bool oursChanged = false;
};

// The lines of the units [from, to) of a list.
std::vector<ListLine> LinesOfUnits(const TodoTaskList& list, size_t from, size_t to) {
  std::vector<ListLine> lines;
  auto comments = [&](std::string_view bytes, size_t unit) {
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find('\n', at);
      end = end == std::string_view::npos ? bytes.size() : end + 1;
      lines.push_back(ListLine{unit, false, at, end - at});
      at = end;
    }
  };
  for (size_t unit = from; unit < to; ++unit) {
    if (unit == list.size()) {
      comments(list.Trailer, unit);
      continue;
    }
    comments(list[unit]->Preamble.view(), unit);
    lines.push_back(ListLine{unit, true, 0, 0});
  }
  return lines;
}

// The tasks of theirs' lines in a window, read when the merge needs them: the lines that
// differ from the base, and those that go into a list. A small change reads a few lines; a
// stretch that differs all over is read whole, once.
class TheirTasks {
 public:
  TheirTasks(std::string_view stretch, const FileLines& file, const std::string& path)
      : stretch_(stretch), file_(file), path_(path) {}

  const TodoTask& At(size_t line) {
    if (auto found = read_.find(line); found != read_.end()) return *found->second;
    if (!whole_ && read_.size() >= kReadWholeFrom) ReadWhole();
    if (whole_ && wholeTask_[line] != nullptr) return *wholeTask_[line];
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
    wholeTask_.assign(file_.lines.size(), nullptr);
    Result<TodoTaskList> read = ParseTaskLines(stretch_, path_);
    if (!read) return;  // the lines were checked: it reads
    wholeList_ = std::move(read).value();
    size_t next = 0;
    for (size_t i = 0; i < file_.lines.size() && next < wholeList_.size(); ++i) {
      if (file_.lines[i].isTask) wholeTask_[i] = wholeList_[next++].get();
    }
  }

  std::string_view stretch_;
  const FileLines& file_;
  const std::string& path_;
  std::unordered_map<size_t, TodoTaskPtr> read_;
  bool whole_ = false;
  TodoTaskList wholeList_;
  std::vector<const TodoTask*> wholeTask_;
};

// Comment lines end as the reader keeps them, the file's last line as written (none, or a
// bare CR). Such a last line that another line comes to follow must end a line first: as
// FollowedEnd ends it.
void EndLastLine(std::string& lines, LineEnd newLineEnd) {
  if (lines.empty() || lines.ends_with('\n')) return;
  if (lines.ends_with('\r')) {
    lines += '\n';
  } else {
    lines += LineEndBytes(newLineEnd);
  }
}

// Appends a comment or blank line to the comment lines `to`.
void AddComment(std::string& to, std::string_view line, LineEnd newLineEnd) {
  EndLastLine(to, newLineEnd);
  to += line;
}

// Appends the task with `preamble` as its comment lines (a copy of it, when its own differ).
void Place(std::vector<TodoTaskPtr>& tasks, TodoTaskPtr task, std::string& preamble,
           LineEnd newLineEnd) {
  EndLastLine(preamble, newLineEnd);
  if (task->Preamble != preamble) {
    auto copy = std::make_shared<TodoTask>(*task);
    copy->Preamble = preamble;
    task = std::move(copy);
  }
  preamble.clear();
  tasks.push_back(std::move(task));
}

std::vector<uint64_t> Hashes(size_t count, const std::function<LineText(size_t)>& line) {
  std::vector<uint64_t> hashes(count);
  for (size_t i = 0; i < count; ++i) {
    const LineText text = line(i);
    hashes[i] = LineHash(text.text, text.end);
  }
  return hashes;
}

// The merge of the lists, window by window: each window of ours is replaced by its merge.
class Merger {
 public:
  Merger(const TodoTaskList& base, const TodoTaskList& ours, std::string_view theirs,
         const std::string& path, int64_t& nextID, bool theirsAsTasks)
      : base_(base),
        ours_(ours),
        theirs_(theirs),
        path_(path),
        nextID_(nextID),
        theirsAsTasks_(theirsAsTasks) {
    result_.newLineEnd = theirs.empty() ? ours.NewLineEnd : NewLineEndOf(theirs);
    result_.trailer = ours.Trailer;
    result_.theirTrailer = ours.Trailer;
    result_.sameAsTheirs = true;
  }

  // Merges the window's lines, into a splice of ours (and one of theirs as tasks).
  Status MergeWindow(const Window& w);

  void SetByteOrderMarks(bool merged, bool theirs) {
    result_.byteOrderMark = merged;
    result_.theirByteOrderMark = theirs;
    if (merged != theirs) result_.sameAsTheirs = false;
  }

  TaskListMerge Finish() && {
    if (!theirsAsTasks_ || result_.sameAsTheirs) {
      result_.theirSplices.clear();
      result_.theirTrailer.clear();
    }
    return std::move(result_);
  }

 private:
  // Closes a window's splice: comment lines left at its end go before the next task of
  // ours (a copy of it, which the splice takes) or into the Trailer.
  void Close(TaskListMerge::Splice& splice, std::string& pending, std::string& trailer,
             bool reachesEnd) {
    const LineEnd newLineEnd = result_.newLineEnd;
    if (reachesEnd) {
      trailer = std::move(pending);
    } else if (!pending.empty()) {
      if (splice.to == ours_.size()) {
        if (!ours_.Trailer.empty()) AddComment(pending, ours_.Trailer, newLineEnd);
        trailer = std::move(pending);
      } else {
        AddComment(pending, ours_[splice.to]->Preamble.view(), newLineEnd);
        Place(splice.tasks, ours_[splice.to], pending, newLineEnd);
        ++splice.to;
      }
    }
    pending.clear();
  }

  const TodoTaskList& base_;
  const TodoTaskList& ours_;
  std::string_view theirs_;
  const std::string& path_;
  int64_t& nextID_;
  bool theirsAsTasks_;
  TaskListMerge result_;
};

Status Merger::MergeWindow(const Window& w) {
  const LineEnd newLineEnd = result_.newLineEnd;
  Result<FileLines> read = LinesOfStretch(theirs_, w.theirFrom, w.theirTo, newLineEnd, path_);
  if (!read) return read.error();
  const FileLines& file = *read;
  const std::vector<ListLine> baseLines = LinesOfUnits(base_, w.baseFrom, w.baseTo);
  const std::vector<ListLine> ourLines = LinesOfUnits(ours_, w.ourFrom, w.ourTo);
  TheirTasks theirTasks(theirs_.substr(w.theirFrom, w.theirTo - w.theirFrom), file, path_);
  std::string scratch;
  const bool reachesEnd = w.baseTo == UnitCount(base_);
  // The window's tasks of ours: its units, but the Trailer.
  const size_t ourTasksTo = std::min(w.ourTo, ours_.size());

  auto baseTask = [&](size_t line) -> const TodoTask* {
    return baseLines[line].isTask ? base_[baseLines[line].task].get() : nullptr;
  };
  auto ourTask = [&](size_t line) -> const TodoTaskPtr* {
    return ourLines[line].isTask ? &ours_[ourLines[line].task] : nullptr;
  };
  const std::vector<uint64_t> baseHashes =
      Hashes(baseLines.size(), [&](size_t b) { return TextOf(base_, baseLines[b], scratch); });
  const std::vector<uint64_t> ourHashes =
      Hashes(ourLines.size(), [&](size_t o) { return TextOf(ours_, ourLines[o], scratch); });
  const std::vector<uint64_t> theirHashes =
      Hashes(file.lines.size(), [&](size_t t) { return file.lines[t].line; });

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

  TaskListMerge::Splice splice{w.ourFrom, ourTasksTo, {}};
  std::vector<bool> oursKept(ourLines.size(), false);
  std::vector<TodoTaskPtr> placedTheirs(file.lines.size());
  std::string preamble;
  for (const MergedLine& line : merge.lines) {
    if (line.from == MergedLine::From::Ours) {
      const ListLine& own = ourLines[line.line];
      if (!own.isTask) {
        AddComment(preamble, CommentBytes(ours_, own), newLineEnd);
        continue;
      }
      oursKept[line.line] = true;
      Place(splice.tasks, ours_[own.task], preamble, newLineEnd);
      continue;
    }
    const FileLine& their = file.lines[line.line];
    if (!their.isTask) {
      AddComment(preamble, their.bytes, newLineEnd);
      continue;
    }
    NewTaskPtr task = theirTasks.Copy(line.line);
    const TodoTaskPtr* own = line.ours ? ourTask(*line.ours) : nullptr;
    if (own != nullptr) {
      task->ID = (*own)->ID;
      oursKept[*line.ours] = true;
    } else {
      task->ID = nextID_++;
    }
    placedTheirs[line.line] = task;
    if (own != nullptr) {
      result_.changed.emplace_back(*own, task);
    } else {
      result_.added.push_back(task);
    }
    Place(splice.tasks, std::move(task), preamble, newLineEnd);
  }
  Close(splice, preamble, result_.trailer, reachesEnd);
  result_.splices.push_back(std::move(splice));
  for (size_t o = 0; o < ourLines.size(); ++o) {
    if (ourLines[o].isTask && !oursKept[o]) result_.removed.push_back(ours_[ourLines[o].task]);
  }
  for (const MergeConflict& conflict : merge.conflicts) {
    if (const TodoTaskPtr* own = ourTask(conflict.ours)) result_.conflicts.push_back(*own);
  }
  for (size_t index : merge.revived) {
    const MergedLine& line = merge.lines[index];
    if (line.from == MergedLine::From::Ours) {
      if (const TodoTaskPtr* own = ourTask(line.line)) result_.revived.push_back(*own);
    } else if (placedTheirs[line.line]) {
      result_.revived.push_back(placedTheirs[line.line]);
    }
  }

  // The window is theirs when each of its lines is theirs' line at the same place: one of
  // theirs, a line both kept, or one of ours that theirs holds as it is.
  if (w.oursChanged && result_.sameAsTheirs) {
    std::vector<std::optional<size_t>> baseOfOurs(ourLines.size());
    for (size_t b = 0; b < ourChange.base.size(); ++b) {
      if (ourChange.base[b].fate == VersionChange::Fate::Kept) {
        baseOfOurs[ourChange.base[b].line] = b;
      }
    }
    bool same = merge.lines.size() == file.lines.size();
    for (size_t t = 0; same && t < merge.lines.size(); ++t) {
      const MergedLine& line = merge.lines[t];
      if (line.from == MergedLine::From::Theirs) {
        same = line.line == t;
      } else if (const std::optional<size_t> b = baseOfOurs[line.line]) {
        same = theirChange.base[*b].fate == VersionChange::Fate::Kept &&
               theirChange.base[*b].line == t;
      } else {
        same = ourHashes[line.line] == theirHashes[t];
      }
    }
    result_.sameAsTheirs = same;
  }
  if (!theirsAsTasks_) return {};

  // Theirs as tasks, each numbered as the task of ours it stands for, so that the next
  // merge pairs a command's change with the task it changed.
  std::vector<std::optional<size_t>> baseOfTheirs(file.lines.size());
  for (size_t b = 0; b < theirChange.base.size(); ++b) {
    if (theirChange.base[b].fate != VersionChange::Fate::Dropped) {
      baseOfTheirs[theirChange.base[b].line] = b;
    }
  }
  TaskListMerge::Splice their{w.ourFrom, ourTasksTo, {}};
  for (size_t t = 0; t < file.lines.size(); ++t) {
    const FileLine& line = file.lines[t];
    if (!line.isTask) {
      AddComment(preamble, line.bytes, newLineEnd);
      continue;
    }
    if (placedTheirs[t]) {
      Place(their.tasks, placedTheirs[t], preamble, newLineEnd);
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
        Place(their.tasks, *ourLine, preamble, newLineEnd);
        continue;
      }
      if (ourLine != nullptr) {
        id = (*ourLine)->ID;
      } else if (const TodoTask* was = baseTask(*b)) {
        id = was->ID;
      }
    }
    NewTaskPtr task = theirTasks.Copy(t);
    task->ID = id ? *id : nextID_++;
    Place(their.tasks, std::move(task), preamble, newLineEnd);
  }
  Close(their, preamble, result_.theirTrailer, reachesEnd);
  result_.theirSplices.push_back(std::move(their));
  return {};
}

// Ours with the splices made, in place when no other copy shares its tasks.
TodoTaskList Spliced(const std::vector<TaskListMerge::Splice>& splices, const std::string& trailer,
                     LineEnd newLineEnd, bool byteOrderMark, TodoTaskList ours) {
  if (!splices.empty()) {
    std::vector<TodoTaskPtr>& tasks = ours.tasks();
    // From the last: the positions of the earlier ones stay as they are.
    for (auto splice = splices.rbegin(); splice != splices.rend(); ++splice) {
      const auto from = tasks.begin() + ptrdiff_t(splice->from);
      const size_t kept = std::min(splice->to - splice->from, splice->tasks.size());
      std::copy(splice->tasks.begin(), splice->tasks.begin() + ptrdiff_t(kept), from);
      if (splice->tasks.size() > kept) {
        tasks.insert(from + ptrdiff_t(kept), splice->tasks.begin() + ptrdiff_t(kept),
                     splice->tasks.end());
      } else {
        tasks.erase(from + ptrdiff_t(kept), tasks.begin() + ptrdiff_t(splice->to));
      }
    }
  }
  ours.Trailer = trailer;
  ours.NewLineEnd = newLineEnd;
  ours.ByteOrderMark = byteOrderMark;
  return ours;
}

}  // namespace

Result<TaskListMerge> MergeTaskLists(const TodoTaskList& base, const TodoTaskList& ours,
                                     std::string_view theirs, const std::string& path,
                                     int64_t& nextID, bool theirsAsTasks) {
  // The byte order mark is no part of a line: the lines are merged without it, and the
  // mark is the side's that changed it.
  const bool theirMark = theirs.starts_with(kByteOrderMark);
  if (theirMark) theirs.remove_prefix(kByteOrderMark.size());
  const bool mark = theirMark != base.ByteOrderMark ? theirMark : ours.ByteOrderMark;
  const size_t nb = UnitCount(base);
  const size_t no = UnitCount(ours);
  const Ends our = OurEnds(base, ours);
  const TheirEnds their = FindTheirEnds(base, theirs);

  // The stretches of the base that ours or theirs changed. Two that meet (or touch: lines
  // added at the same place) are merged as one; two apart are merged each alone, and the
  // units between them, the same in all three, are kept as they are.
  const bool oursChanged = our.front + our.back < nb || our.front + our.back < no;
  const bool theirsChanged = their.front + their.back < nb || their.from < their.to;
  Window oursWindow{our.front, nb - our.back, our.front, no - our.back, 0, 0, true};
  Window theirWindow{their.front, nb - their.back, 0, 0, their.from, their.to, false};
  // Where ours' units stand for the base's outside ours' stretch, and theirs' bytes outside
  // theirs', as the start or as the end of a window (a stretch that only adds lines starts
  // and ends at the same unit of the base).
  auto ourUnit = [&](size_t unit, bool end) {
    return (end ? unit < nb - our.back : unit <= our.front) ? unit : unit + no - nb;
  };
  auto theirByte = [&](size_t unit, bool end) {
    if (!theirsChanged) return BytesOfUnits(base, 0, unit);
    if (end ? unit < nb - their.back : unit <= their.front) {
      return their.from - BytesOfUnits(base, unit, their.front);
    }
    return their.to + BytesOfUnits(base, nb - their.back, unit);
  };
  std::vector<Window> windows;
  if (oursChanged && theirsChanged && oursWindow.baseFrom <= theirWindow.baseTo &&
      theirWindow.baseFrom <= oursWindow.baseTo) {
    const size_t from = std::min(oursWindow.baseFrom, theirWindow.baseFrom);
    const size_t to = std::max(oursWindow.baseTo, theirWindow.baseTo);
    windows.push_back(
        Window{from, to, from, to + no - nb, theirByte(from, false), theirByte(to, true), true});
  } else {
    if (oursChanged) {
      oursWindow.theirFrom = theirByte(oursWindow.baseFrom, false);
      oursWindow.theirTo = theirByte(oursWindow.baseTo, true);
      windows.push_back(oursWindow);
    }
    if (theirsChanged) {
      theirWindow.ourFrom = ourUnit(theirWindow.baseFrom, false);
      theirWindow.ourTo = ourUnit(theirWindow.baseTo, true);
      windows.push_back(theirWindow);
    }
    std::sort(windows.begin(), windows.end(),
              [](const Window& a, const Window& b) { return a.baseFrom < b.baseFrom; });
  }

  Merger merger(base, ours, theirs, path, nextID, theirsAsTasks);
  for (const Window& w : windows) {
    if (Status merged = merger.MergeWindow(w); !merged) return merged.error();
  }
  merger.SetByteOrderMarks(mark, theirMark);
  return std::move(merger).Finish();
}

TodoTaskList MergedList(const TaskListMerge& merge, TodoTaskList ours) {
  return Spliced(merge.splices, merge.trailer, merge.newLineEnd, merge.byteOrderMark,
                 std::move(ours));
}

TodoTaskList TheirList(const TaskListMerge& merge, TodoTaskList ours) {
  if (merge.sameAsTheirs) return MergedList(merge, std::move(ours));
  return Spliced(merge.theirSplices, merge.theirTrailer, merge.newLineEnd, merge.theirByteOrderMark,
                 std::move(ours));
}

}  // namespace tasks
