// List files under fuzzing: the input is the content of a list file.
//
// ReadListFile is checked against a plain model of the reader (split at line feeds, take one
// carriage return into the line end, skip blank and comment lines, decode the rest), both
// from a real file and through file calls that hand the bytes over in short reads, so that
// lines and CR LF pairs get cut at every kind of place. A list that loads renders as the
// input with the first line's line end after a last line that had none; saving it writes
// exactly those bytes, and loading the saved file gives the same list.
//
// Only a line too long for the reader makes a load fail. And when every task is written
// from its record, as after a command on each, every line keeps its line end, every task
// its tags, and reading it back gives the same records (but for what RoundTripExemption
// names). A command's change, applied to a task or to its twin, sets only the fields it
// names.

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/round_trip.h"
#include "fuzz/task_difference.h"
#include "tasks/byte_classes.h"
#include "tasks/file_ops.h"
#include "tasks/line_format.h"
#include "tasks/line_scanner.h"
#include "tasks/list_file.h"
#include "tasks/task_change.h"
#include "tests/tasks/test_files.h"

namespace tvk_fuzz {
namespace {

using tasks::FileOps;
using tasks::LineEnd;
using tasks::Result;
using tasks::TodoTask;
using tasks::TodoTaskList;
using tasks_test::ReadList;

// A directory of its own under the system's temporary directory for the whole run,
// removed when the process ends normally.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvk-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp: " + std::string(strerror(errno)));
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

const ScratchDir& Scratch() {
  static const ScratchDir dir;
  return dir;
}

// The real file calls, except that syncing does nothing: what is fuzzed is the content, and
// a sync per input would slow the fuzzer down a thousandfold.
const FileOps& UnsyncedFileOps() {
  static const FileOps ops = [] {
    FileOps unsynced = tasks::SystemFileOps();
    unsynced.fsync = [](int) { return 0; };
    return unsynced;
  }();
  return ops;
}

// File calls that read `content` as the one open file, in reads of the lengths that a small
// generator seeded from the content picks (1 to 16 bytes, and now and then all that is
// left).
FileOps ShortReadFileOps(const std::string& content) {
  struct Reader {
    std::string_view rest;
    uint32_t state;
  };
  auto reader = std::make_shared<Reader>(Reader{content, uint32_t(content.size()) * 2654435761u});
  for (const char c : content) reader->state = reader->state * 31 + uint8_t(c);
  FileOps ops;
  ops.open = [](const char*, int, mode_t) { return 3; };
  ops.close = [](int) { return 0; };
  ops.fstat = [size = content.size()](int, struct stat* info) {
    *info = {};
    info->st_mode = S_IFREG | 0600;
    info->st_size = off_t(size);
    return 0;
  };
  ops.read = [reader](int, void* buffer, size_t size) -> ssize_t {
    reader->state = reader->state * 1103515245u + 12345u;
    const uint32_t pick = (reader->state >> 16) % 20;
    const size_t length = std::min({size, reader->rest.size(), pick < 16 ? pick + 1 : size});
    std::memcpy(buffer, reader->rest.data(), length);
    reader->rest.remove_prefix(length);
    return ssize_t(length);
  };
  return ops;
}

// The list file's content as ReadListFile should read it, or the error it should give.
Result<TodoTaskList> ModelLoad(std::string_view content, const std::string& path) {
  TodoTaskList list;
  std::string pending;
  int64_t line_number = 0;
  int64_t id = 0;
  if (content.starts_with(tasks::kByteOrderMark)) {
    list.ByteOrderMark = true;
    content.remove_prefix(tasks::kByteOrderMark.size());
    if (content.empty()) return list;
  }
  while (!content.empty()) {
    const size_t feed = content.find('\n');
    std::string_view line = content.substr(0, feed);
    content.remove_prefix(feed == std::string_view::npos ? content.size() : feed + 1);
    ++line_number;
    auto where = [&] { return path + ":" + std::to_string(line_number) + ": "; };
    if (line.size() > tasks::kMaxLineBytes) {
      return tasks::Error{where() + "line too long (more than 65535 bytes)"};
    }
    const bool fed = feed != std::string_view::npos;
    LineEnd end = fed ? LineEnd::Lf : LineEnd::None;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      end = fed ? LineEnd::CrLf : LineEnd::Cr;
    }
    if (line_number == 1 && end != LineEnd::None) {
      list.NewLineEnd = end == LineEnd::Lf ? LineEnd::Lf : LineEnd::CrLf;
    }
    const std::string_view trimmed = tasks::TrimLine(line);
    if (trimmed.empty() || trimmed.starts_with('#')) {
      pending += std::string(line);
      pending += tasks::LineEndBytes(end);
      continue;
    }
    auto task = std::make_shared<TodoTask>(tasks::DecodeTaskLine(line));
    task->ID = ++id;
    task->Raw = line == trimmed ? "" : std::string(line);
    task->Preamble = std::exchange(pending, "");
    task->Pristine = true;
    task->End = end;
    list.Append(std::move(task));
  }
  list.Trailer = pending;
  return list;
}

// The content as a save writes it back: byte for byte, the byte order mark and the last
// line's ending (none, a bare CR) included.
std::string ExpectedRendering(std::string_view content) {
  return std::string(content);
}

// What LoadDifference compares besides the decoded fields.
enum class Compare {
  kDecodedFields,
  kSaveState,           // Raw, Preamble, Pristine, End, Trailer, NewLineEnd
  kSaveStateAfterSave,  // the same, but a line end Unset was written as the list's
};

// Empty when both loads gave the same list or the same error.
std::string LoadDifference(const Result<TodoTaskList>& a, const Result<TodoTaskList>& b,
                           Compare compare) {
  const bool save_state = compare != Compare::kDecodedFields;
  if (a.ok() != b.ok()) {
    return a.ok() ? "the second fails: " + b.error().message
                  : "the first fails: " + a.error().message;
  }
  if (!a.ok()) {
    return a.error() == b.error()
               ? ""
               : "errors " + ShowBytes(a.error().message) + " vs " + ShowBytes(b.error().message);
  }
  if (a->size() != b->size()) {
    return std::to_string(a->size()) + " vs " + std::to_string(b->size()) + " tasks";
  }
  for (size_t i = 0; i < a->size(); ++i) {
    const TodoTask& x = *(*a)[i];
    const TodoTask& y = *(*b)[i];
    std::string differs = TaskDifference(x, y);
    const bool same_end = x.End == y.End || (compare == Compare::kSaveStateAfterSave &&
                                             x.End == LineEnd::Unset && y.End == b->NewLineEnd);
    if (save_state &&
        (x.Raw != y.Raw || x.Preamble != y.Preamble || x.Pristine != y.Pristine || !same_end)) {
      differs += " Raw " + ShowBytes(x.Raw) + " vs " + ShowBytes(y.Raw) + ", Preamble " +
                 ShowBytes(x.Preamble) + " vs " + ShowBytes(y.Preamble) + ", End " +
                 std::to_string(int(x.End)) + " vs " + std::to_string(int(y.End));
    }
    if (!differs.empty()) return "task " + std::to_string(i + 1) + ": " + differs;
  }
  if (save_state && a->Trailer != b->Trailer) {
    return "trailers " + ShowBytes(a->Trailer) + " vs " + ShowBytes(b->Trailer);
  }
  if (save_state && a->NewLineEnd != b->NewLineEnd) return "new-task line ends differ";
  if (save_state && a->ByteOrderMark != b->ByteOrderMark) return "byte order marks differ";
  return "";
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteWholeFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), std::streamsize(content.size()));
  if (!out.flush()) Fail("cannot write " + path);
}

bool HasTooLongLine(std::string_view content) {
  for (size_t start = 0; start < content.size();) {
    size_t feed = content.find('\n', start);
    if (feed == std::string_view::npos) feed = content.size();
    if (feed - start > tasks::kMaxLineBytes) return true;
    start = feed + 1;
  }
  return false;
}

// The line end of every line of the bytes, Unset for a last line without a line feed.
std::vector<LineEnd> LineEndsOf(std::string_view bytes) {
  std::vector<LineEnd> ends;
  for (size_t start = 0; start < bytes.size();) {
    const size_t feed = bytes.find('\n', start);
    if (feed == std::string_view::npos) {
      ends.push_back(LineEnd::Unset);
      break;
    }
    ends.push_back(feed > start && bytes[feed - 1] == '\r' ? LineEnd::CrLf : LineEnd::Lf);
    start = feed + 1;
  }
  return ends;
}

bool ReadsAsNoTask(std::string_view line) {
  const std::string_view trimmed = tasks::TrimLine(line);
  return trimmed.empty() || trimmed.starts_with('#');
}

// The list written with every task from its record (not Pristine), as after a command on
// each, against the same list written as read (`rendered`).
template <typename Where>
void CheckAllChanged(const TodoTaskList& loaded, const std::string& rendered, Where where) {
  TodoTaskList changed;  // copies, so that the records as read stay to compare with
  changed.Trailer = loaded.Trailer;
  changed.NewLineEnd = loaded.NewLineEnd;
  changed.ByteOrderMark = loaded.ByteOrderMark;
  for (const tasks::TodoTaskPtr& task : loaded) {
    auto copy = std::make_shared<TodoTask>(*task);
    copy->Pristine = false;
    changed.Append(std::move(copy));
  }
  const std::string written = tasks::RenderTaskList(changed);
  std::vector<LineEnd> ends = LineEndsOf(rendered);
  // A last line without a line end whose record writes nothing (a description of blanks
  // that are no blanks to the line rule, a form feed) leaves no line behind.
  if (!ends.empty() && ends.back() == LineEnd::Unset && changed.Trailer.empty() &&
      !loaded.empty() && tasks::EncodeTaskLine(*loaded[loaded.size() - 1]).empty() &&
      (loaded[loaded.size() - 1]->End == LineEnd::None ||
       loaded[loaded.size() - 1]->End == LineEnd::Unset)) {
    ends.pop_back();
  }
  if (LineEndsOf(written) != ends) {
    Fail(where() + "with every task changed, the line ends change: " + ShowBytes(written));
  }
  const Result<TodoTaskList> reread = tasks::ParseTaskList(written, "changed");
  if (!reread.ok()) {
    Fail(where() + "with every task changed, " + ShowBytes(written) +
         " fails to load: " + reread.error().message);
  }
  // A task whose record writes a line that reads as no task (a description of blanks, or
  // one that starts with "#" with nothing to put before it) holds no tag; the others come
  // back in order.
  std::vector<const TodoTask*> expected;
  for (const tasks::TodoTaskPtr& task : loaded) {
    if (!ReadsAsNoTask(tasks::EncodeTaskLine(*task))) {
      expected.push_back(task.get());
    } else if (!TagWords(*task).empty()) {
      Fail(where() + "task " + DescribeTask(*task) + " with tags reads as no task when written");
    }
  }
  if (reread->size() != expected.size()) {
    Fail(where() + "with every task changed, " + ShowBytes(written) + " reads as " +
         std::to_string(reread->size()) + " tasks");
  }
  const bool none_lost = expected.size() == loaded.size();
  for (size_t i = 0; i < expected.size(); ++i) {
    const TodoTask& before = *expected[i];
    const TodoTask& after = *(*reread)[i];
    auto fail = [&](const std::string& what) {
      Fail(where() + "with every task changed, task " + std::to_string(i + 1) + " " + what +
           "; before: " + DescribeTask(before) + "; after: " + DescribeTask(after));
    };
    if (TagWords(after) != TagWords(before)) fail("changes its tags");
    if (after.Contexts != before.Contexts || after.Projects != before.Projects) {
      fail("changes its contexts or projects");
    }
    const LineEnd end = before.End == LineEnd::Unset ? loaded.NewLineEnd : before.End;
    if (after.End != end) fail("changes its line end");
    if (none_lost && after.Preamble != before.Preamble) fail("changes the lines before it");
    const std::string encoded = tasks::EncodeTaskLine(before);
    if (RoundTripExemption(before, encoded).empty()) {
      TodoTask same = after;
      same.Original = before.Original;
      same.ID = before.ID;
      if (const std::string differs = TaskDifference(before, same); !differs.empty()) {
        fail("reads back as another record: " + differs);
      }
    }
  }
  if (none_lost && reread->Trailer != loaded.Trailer) {
    Fail(where() + "with every task changed, the trailer changes: " + ShowBytes(written));
  }
}

// The changes the keys make, each naming the fields it sets: x, a priority key, the edit
// prompt with a line of the same file typed in, and c, p and d with that line's words.
std::vector<tasks::TaskChange> CommandsFor(const TodoTask& task, const TodoTask& typedLine,
                                           size_t seed) {
  std::vector<tasks::TaskChange> changes(6);
  changes[0].completed = !task.Completed;
  changes[0].completedOn = tasks::Date{2026, 12, 17};
  changes[1].priority = std::string(1, char('A' + seed % 26));
  changes[2] = tasks::ChangeFromTypedText(typedLine.ReadLine());
  changes[3].contexts = typedLine.Contexts;
  changes[4].projects = typedLine.Projects;
  changes[5].due = typedLine.DueDate;
  return changes;
}

// How many times each tag (key:value) occurs.
std::vector<std::pair<std::string_view, std::string_view>> SortedTags(const tasks::TagMap& tags) {
  std::vector<std::pair<std::string_view, std::string_view>> all(tags.begin(), tags.end());
  std::sort(all.begin(), all.end());
  return all;
}

// Empty when `after` is `before` with exactly the fields the change names set, as ApplyChange
// promises; otherwise what else moved. (Typed text is read as a line: see TypedLine.)
std::string UnnamedChange(const TodoTask& before, const TodoTask& after,
                          const tasks::TaskChange& change) {
  std::string wrong;
  auto expect = [&](bool ok, const char* field) {
    if (!ok) wrong += std::string(wrong.empty() ? "" : ", ") + field;
  };
  expect(after.Todo == before.Todo, "description");
  const bool letter =
      change.priority &&
      (change.priority->empty() || (change.priority->size() == 1 && (*change.priority)[0] >= 'A' &&
                                    (*change.priority)[0] <= 'Z'));
  expect(after.Priority == (letter ? tasks::CompactText(*change.priority) : before.Priority),
         "priority");
  expect(after.CreatedDate == (change.createdDate ? *change.createdDate : before.CreatedDate),
         "creation date");
  expect(after.DueDate == (change.due ? *change.due : before.DueDate), "due date");
  if (!change.completed) {
    expect(after.Completed == before.Completed && after.CompletedDate == before.CompletedDate,
           "completion");
  } else if (!*change.completed) {
    expect(!after.Completed && after.CompletedDate.empty(), "completion");
  } else if (before.Completed && !change.completedOnTyped) {
    expect(after.Completed && after.CompletedDate == before.CompletedDate, "completion");
  } else {
    // A creation date after "x" needs a completion date before it.
    const bool dated = change.completedOnTyped || !after.CreatedDate.empty();
    expect(after.Completed && after.CompletedDate == (dated ? change.completedOn : tasks::Date{}),
           "completion");
  }
  auto uniqueSorted = [](const tasks::WordList& given) {
    std::vector<std::string_view> words(given.begin(), given.end());
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return tasks::WordList(words);
  };
  expect(after.Contexts == (change.contexts ? uniqueSorted(*change.contexts) : before.Contexts),
         "contexts");
  expect(after.Projects == (change.projects ? uniqueSorted(*change.projects) : before.Projects),
         "projects");
  // A due date set or removed takes every due: word with it; every other tag stays, as many
  // times as the task had it.
  auto tags = SortedTags(before.AdditionalTags);
  if (change.due) {
    tags.erase(std::remove_if(tags.begin(), tags.end(),
                              [](const auto& tag) { return tag.first == "due"; }),
               tags.end());
  }
  expect(SortedTags(after.AdditionalTags) == tags, "tags");
  return wrong;
}

// The words of a line after its front, but for those of the kinds the change replaces: a
// command moves no other word.
std::vector<std::string_view> UntouchedWords(std::string_view line,
                                             const tasks::TaskChange& change) {
  std::vector<std::string_view> words;
  const std::string_view body = tasks::LineBody(line);
  for (size_t i = 0; i < body.size();) {
    while (i < body.size() && tasks::IsSpaceByte(body[i])) ++i;
    const size_t start = i;
    while (i < body.size() && !tasks::IsSpaceByte(body[i])) ++i;
    if (start == i) break;
    const std::string_view word = body.substr(start, i - start);
    const tasks::WordKind kind = tasks::KindOfWord(word);
    if ((change.contexts && kind == tasks::WordKind::Context) ||
        (change.projects && kind == tasks::WordKind::Project) ||
        (change.due && tasks::TagKeyOf(word) == "due")) {
      continue;
    }
    words.push_back(word);
  }
  return words;
}

// The store applies a command's change to the task and to its twin, whose other fields may
// differ: neighbouring tasks of the list stand for such pairs. Each gets only what the
// change names, every other word of its line stays in its place, and the changed line reads
// back as the record the screen shows.
template <typename Where>
void CheckCommands(const TodoTaskList& loaded, Where where) {
  for (size_t i = 0; i < loaded.size(); ++i) {
    const TodoTask& task = *loaded[i];
    const TodoTask& twin = *loaded[(i + 1) % loaded.size()];
    const TodoTask& typed = *loaded[(i + 2) % loaded.size()];
    for (const tasks::TaskChange& change : CommandsFor(task, typed, i)) {
      for (const TodoTask* target : {&task, &twin}) {
        TodoTask after = *target;
        const std::string before = tasks::TaskLine(*target);
        const Result<bool> changed = tasks::ApplyChange(change, after);
        const std::string written = tasks::TaskLine(after);
        if (!changed.ok()) {
          // Refused: a word taken away would bare a date or a priority behind it.
          if (written != before)
            Fail(where() + "a refused command on " + DescribeTask(*target) + " changes it");
          continue;
        }
        if (*changed != (written != before) || (*changed && !after.Pristine)) {
          Fail(where() + "a command on " + DescribeTask(*target) + " misreports its change");
        }
        if (!*changed) continue;
        const TodoTask reread = tasks::DecodeTaskLine(written);
        if (!tasks::SameFields(reread, after)) {
          Fail(where() + "a changed task " + DescribeTask(after) + " reads back from " +
               ShowBytes(written) + " as " + DescribeTask(reread));
        }
        if (change.body) {
          // The front as it was, then the text as typed.
          const std::string_view line = tasks::TrimLine(before);
          std::string expected(line.substr(0, line.size() - tasks::LineBody(line).size()));
          expected += tasks::TrimLine(*change.body);
          if (tasks::TrimLine(written) != tasks::TrimLine(expected)) {
            Fail(where() + "typed " + ShowBytes(*change.body) + " on " + DescribeTask(*target) +
                 " writes " + ShowBytes(written));
          }
          continue;
        }
        if (const std::string wrong = UnnamedChange(*target, after, change); !wrong.empty()) {
          Fail(where() + "a command on " + DescribeTask(*target) + " changes the " + wrong +
               "; after: " + DescribeTask(after));
        }
        if (UntouchedWords(tasks::TrimLine(before), change) !=
            UntouchedWords(tasks::TrimLine(written), change)) {
          Fail(where() + "a command on " + DescribeTask(*target) +
               " moves other words: " + ShowBytes(written));
        }
      }
    }
  }
}

void CheckRoundTrip(const std::string& content) {
  const std::string path = Scratch() / "todo.txt";
  // Built only on failure: the fuzzer runs this for every input.
  auto where = [&content] { return "content " + ShowBytes(content) + ": "; };
  WriteWholeFile(path, content);

  const Result<TodoTaskList> loaded = ReadList(path);
  const Result<TodoTaskList> expected = ModelLoad(content, path);
  if (std::string d = LoadDifference(loaded, expected, Compare::kSaveState); !d.empty()) {
    Fail(where() + "load vs model: " + d);
  }
  const Result<TodoTaskList> short_reads = ReadList(path, ShortReadFileOps(content));
  if (std::string d = LoadDifference(loaded, short_reads, Compare::kSaveState); !d.empty()) {
    Fail(where() + "one read vs short reads: " + d);
  }
  // Read in stretches on three threads, however small the file: the same tasks or error.
  tasks::ListReadOptions stretches;
  stretches.parallelFromBytes = 0;
  stretches.threads = 3;
  const Result<TodoTaskList> parallel_list = ReadList(path, tasks::SystemFileOps(), stretches);
  if (std::string d = LoadDifference(loaded, parallel_list, Compare::kSaveState); !d.empty()) {
    Fail(where() + "one thread vs three: " + d);
  }
  if (!loaded.ok()) {
    if (!HasTooLongLine(content)) Fail(where() + "fails to load: " + loaded.error().message);
    return;
  }

  const std::string rendered = tasks::RenderTaskList(*loaded);
  if (rendered != ExpectedRendering(content)) {
    Fail(where() + "renders as " + ShowBytes(rendered));
  }

  const std::string saved_path = Scratch() / "saved.txt";
  if (tasks::Status saved = tasks::SaveTaskList(*loaded, saved_path, UnsyncedFileOps());
      !saved.ok()) {
    Fail(where() + "save fails: " + saved.error().message);
  }
  if (const std::string on_disk = ReadWholeFile(saved_path); on_disk != rendered) {
    Fail(where() + "saved file holds " + ShowBytes(on_disk));
  }
  const Result<TodoTaskList> reloaded = ReadList(saved_path);
  if (std::string d = LoadDifference(loaded, reloaded, Compare::kSaveStateAfterSave); !d.empty()) {
    Fail(where() + "load vs load after save: " + d);
  }
  CheckAllChanged(*loaded, rendered, where);
  CheckCommands(*loaded, where);
}

}  // namespace
}  // namespace tvk_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tvk_fuzz::CheckRoundTrip(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
