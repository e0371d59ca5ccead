/*
 * Builds a Markdown table that sets the measured figures of one benchmark run beside the floors
 * they are compared with. Figures are looked up by benchmark name and clock, turned into ratios
 * while they are still plain numbers in seconds or bytes, and formatted into text last. A missing
 * figure travels as an empty optional through the arithmetic and ends as "-" in its cell, so a
 * partial run still gives a whole table. Rows are collected in reading order and joined into one
 * string at the end.
 */
#include "bench/results_table.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "bench/benchmarks.h"

namespace tvk::bench {
namespace {

// One line of the table, as finished text. Rows are filled by position and all fields are strings,
// so swapping two values or leaving out a trailing one still compiles; keep the order in step with
// the header in ResultsTable.
struct Row {
  std::string what;
  std::string tasks;
  // The clock of the figure. The floor may be read with another one: the Archive rows set real
  // time beside a floor in CPU time.
  std::string clock;
  std::string figure;
  std::string floorName;
  std::string floorFigure;
  std::string ratio;
  // Only the wording of the limit. The number that decides met is passed to Met separately, so a
  // changed target has to be changed in both places.
  std::string target;
  std::string met;
};

// The format must take exactly one double. Output beyond 63 bytes would be cut off, which the
// short formats used here do not come near for ordinary figures.
std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Picks the unit by size, so 2.5e-7 gives "250 ns" and 0.0123 gives "12.30 ms". A negative value,
// which a difference of two measurements can produce, falls into the first branch and prints in
// ns.
std::string Seconds(std::optional<double> s) {
  if (!s) return "-";
  if (*s < 1e-6) return Printf("%.0f ns", *s * 1e9);
  if (*s < 1e-3) return Printf("%.1f µs", *s * 1e6);
  if (*s < 1) return Printf("%.2f ms", *s * 1e3);
  return Printf("%.2f s", *s);
}

// Decimal megabytes: 1,048,576 bytes print as "1.0 MB".
std::string Megabytes(std::optional<double> bytes) {
  if (!bytes) return "-";
  return Printf("%.1f MB", *bytes / 1e6);
}

// Empty when either side is missing, and also when the divisor is zero or negative, so no infinity
// or sign-flipped ratio reaches the table.
std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

std::string Times(std::optional<double> ratio) {
  return ratio ? Printf("%.2f×", *ratio) : "-";
}

std::optional<double> Sum(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

// The limit itself still passes. The unrounded value is compared, so with a limit of 1.5 a ratio
// of 1.504 shows as "1.50×" and yet is not met.
std::string Met(std::optional<double> value, double limit) {
  if (!value) return "-";
  return *value <= limit ? "yes" : "**no**";
}

std::string Count(size_t tasks) {
  switch (tasks) {
    case kSmallList:
      return "1k";
    case kLargeList:
      return "100k";
    case kHugeList:
      return "1M";
    default:
      return std::to_string(tasks);
  }
}

// Smallest first, which is also the order of the rows within each measure.
constexpr size_t kSizes[] = {kSmallList, kLargeList, kHugeList};

}  // namespace

// The names asked for here must match the registered ones letter for letter, which is why both
// sides build them with Named. The data is needed just for the file sizes in the memory rows.
std::string ResultsTable(const Figures& figures, const BenchData& data) {
  auto cpu = [&](const std::string& name) { return figures.Best(name, Clock::kCpu); };
  auto real = [&](const std::string& name) { return figures.Best(name, Clock::kReal); };
  std::vector<Row> rows;

  for (const char* line : {"typical", "long"}) {
    // The first letter of the name chooses the sample line; its size in bytes goes into the row's
    // label.
    const std::string size = std::to_string((line[0] == 't' ? TypicalLine() : LongLine()).size());
    auto figure = cpu(std::string("decode/") + line);
    auto floor = cpu(std::string("floor_span_line/") + line);
    rows.push_back({std::string("DecodeTaskLine, ") + line + " line (" + size + " B)", "1", "cpu",
                    Seconds(figure), "span parse of the line", Seconds(floor),
                    Times(Ratio(figure, floor)), "", ""});
  }
  // The span parse is the floor of many later rows, so it is itself set against the cheaper read
  // and split here.
  for (size_t tasks : kSizes) {
    auto split = cpu(Named("floor_read_split", tasks));
    auto spans = cpu(Named("floor_span_parse", tasks));
    rows.push_back({"floor: span parse of the file", Count(tasks), "cpu", Seconds(spans),
                    "read + split (memchr)", Seconds(split), Times(Ratio(spans, split)), "", ""});
  }
  // Loading: the wait (real time; a large list is read by several threads) and the work
  // (the CPU time of all threads), each beside the same of the single-threaded floor.
  for (size_t tasks : kSizes) {
    auto load = real(Named("read_list_file", tasks));
    auto spans = real(Named("floor_span_parse", tasks));
    rows.push_back({"ReadListFile (todo.txt)", Count(tasks), "real", Seconds(load), "span parse",
                    Seconds(spans), Times(Ratio(load, spans)), "", ""});
  }
  for (size_t tasks : kSizes) {
    auto load = real(Named("load_lists", tasks));
    auto spans = real(Named("floor_span_parse", tasks));
    // The smallest list is shown without a target.
    const bool targeted = tasks != kSmallList;
    rows.push_back({"Todos::LoadLists (both lists, linked)", Count(tasks), "real", Seconds(load),
                    "span parse", Seconds(spans), Times(Ratio(load, spans)),
                    targeted ? "≤ 1.5×" : "", targeted ? Met(Ratio(load, spans), 1.5) : ""});
  }
  for (size_t tasks : kSizes) {
    auto load = cpu(Named("load_lists", tasks));
    auto spans = cpu(Named("floor_span_parse", tasks));
    rows.push_back({"Todos::LoadLists: CPU time of all threads", Count(tasks), "cpu", Seconds(load),
                    "span parse", Seconds(spans), Times(Ratio(load, spans)), "", ""});
  }
  // Real time, because waiting for fsync uses hardly any CPU time and would vanish from the CPU
  // clock.
  for (size_t tasks : kSizes) {
    auto save = real(Named("save", tasks));
    auto floor = real(Named("floor_save", tasks));
    rows.push_back({"SaveTaskList (crash-safe)", Count(tasks), "real", Seconds(save),
                    "write + fsync + rename", Seconds(floor), Times(Ratio(save, floor)), "≤ 1.3×",
                    Met(Ratio(save, floor), 1.3)});
  }
  // Seconds per main task, index 0 for the large list and 1 for the huge one; an entry stays empty
  // if either of its measurements is missing.
  std::optional<double> relinkPerTask[2];
  for (size_t i = 0; i < 2; ++i) {
    const size_t tasks = i == 0 ? kLargeList : kHugeList;
    auto add = real(Named("add_day_item", tasks));
    auto floor = real(Named("floor_save_day", kRebuildDayTasks));
    rows.push_back({"CopyToDay: relink 1,000 day tasks", Count(tasks), "real", Seconds(add),
                    "write + fsync + rename of the day list", Seconds(floor),
                    Times(Ratio(add, floor)), "", ""});
    // Taking off the cost of writing the day list leaves the part that depends on the main list.
    // With 12 ms measured, a 2 ms floor and 100,000 tasks, that is 100 ns per task.
    if (add && floor) relinkPerTask[i] = (*add - *floor) / double(tasks);
  }
  {
    // Near 1 when the work grows in line with the list: 100 ns per task at 100k and 120 ns at 1M
    // give 1.20×, within the limit of 1.5.
    auto growth = Ratio(relinkPerTask[1], relinkPerTask[0]);
    rows.push_back({"relink per main task (CopyToDay − floor)", "1M vs 100k", "real",
                    Seconds(relinkPerTask[1]), "the same at 100k", Seconds(relinkPerTask[0]),
                    Times(growth), "linear: ≈ 1×", growth ? Met(growth, 1.5) : "-"});
  }
  for (size_t tasks : {kLargeList, kHugeList}) {
    auto search = cpu(Named("search_none", tasks));
    auto floor = cpu(Named("floor_search", tasks));
    const bool targeted = tasks == kHugeList;
    rows.push_back({"search (/) for a text no task holds", Count(tasks), "cpu", Seconds(search),
                    "ASCII lower-case + memmem per line", Seconds(floor),
                    Times(Ratio(search, floor)), targeted ? "≤ 2×" : "",
                    targeted ? Met(Ratio(search, floor), 2) : ""});
  }
  // Shares the search floor, so the filter and search ratios can be compared directly.
  for (size_t tasks : {kLargeList, kHugeList}) {
    auto filter = cpu(Named("filter_none", tasks));
    auto floor = cpu(Named("floor_search", tasks));
    const bool targeted = tasks == kHugeList;
    rows.push_back({"filter (f) for a word no task holds: the pane shown", Count(tasks), "cpu",
                    Seconds(filter), "ASCII lower-case + memmem per line", Seconds(floor),
                    Times(Ratio(filter, floor)), targeted ? "≤ 2×" : "",
                    targeted ? Met(Ratio(filter, floor), 2) : ""});
  }
  for (size_t tasks : {kLargeList, kHugeList}) {
    auto filter = cpu(Named("filter_mixed", tasks));
    auto floor = cpu(Named("floor_search", tasks));
    rows.push_back({"filter (f) @phone -+Taxes call, with H: the pane shown", Count(tasks), "cpu",
                    Seconds(filter), "ASCII lower-case + memmem per line", Seconds(floor),
                    Times(Ratio(filter, floor)), "", ""});
  }
  for (size_t tasks : {kLargeList, kHugeList}) {
    // Against the search floor: one pass over every line of the same list, as the archive
    // makes one to pick out the completed tasks before it writes two files.
    auto archive = real(Named("archive", tasks));
    auto floor = cpu(Named("floor_search", tasks));
    rows.push_back({"Archive: completed tasks (40%) to done.txt, todo.txt saved", Count(tasks),
                    "real", Seconds(archive), "ASCII lower-case + memmem per line", Seconds(floor),
                    Times(Ratio(archive, floor)), "", ""});
  }
  for (size_t tasks : kSizes) {
    auto draw = cpu(Named("draw", tasks));
    // The floor is the same drawing at the smallest size, so the first row compares a figure with
    // itself, and the others show whether a frame gets dearer as the list grows.
    auto small = cpu(Named("draw", kSmallList));
    rows.push_back({"full 200×60 frame, both panes", Count(tasks), "cpu", Seconds(draw),
                    "frame at 1k", Seconds(small), Times(Ratio(draw, small)), "≤ 1.2×",
                    Met(Ratio(draw, small), 1.2)});
  }
  for (size_t tasks : kSizes) {
    auto key = real(Named("key_x", tasks));
    auto floor =
        Sum(real(Named("floor_save", tasks)), real(Named("floor_save_day", kDayListTasks)));
    const bool targeted = tasks == kLargeList;
    // The target is a sum, not a factor, so the verdict divides by floors plus 5 ms. With floors
    // of 10 ms and a key of 14 ms the Ratio column shows 1.40×, while 14 / 15 is below 1 and
    // passes.
    auto allowed = floor ? std::optional<double>(*floor + 5e-3) : std::nullopt;
    rows.push_back({"key x on a task with a twin, end to end", Count(tasks), "real", Seconds(key),
                    "both saves' floors", Seconds(floor), Times(Ratio(key, floor)),
                    targeted ? "≤ floors + 5 ms" : "",
                    targeted ? Met(Ratio(key, allowed), 1) : ""});
  }
  {
    // Another program's one-line change taken in: the merging save against the plain one,
    // both measured in this run.
    const size_t tasks = kLargeList;
    auto plain = real(Named("key_save_plain", tasks));
    auto merging = real(Named("key_save_merging", tasks));
    auto floor = real(Named("floor_save", tasks));
    rows.push_back({"ChangeTask's save, nothing else changed the file", Count(tasks), "real",
                    Seconds(plain), "write + fsync + rename", Seconds(floor),
                    Times(Ratio(plain, floor)), "", ""});
    // Divided by the plain save, not by the write floor, so the ratio shows what merging adds: 24
    // ms against 20 ms is 1.20×.
    rows.push_back({"ChangeTask's save, merging another program's one-line change", Count(tasks),
                    "real", Seconds(merging), "the plain save above", Seconds(plain),
                    Times(Ratio(merging, plain)), "≤ 1.5×", Met(Ratio(merging, plain), 1.5)});
    // The same as the first merge after loading, whose memory comes fresh from the kernel.
    auto first = real(Named("key_save_first_merge", tasks));
    rows.push_back({"ChangeTask's save, merging: the first merge after loading", Count(tasks),
                    "real", Seconds(first), "the plain save above", Seconds(plain),
                    Times(Ratio(first, plain)), "", ""});
    auto merge = cpu(Named("merge_lists", tasks));
    auto split = cpu(Named("floor_read_split", tasks));
    rows.push_back({"MergeTaskLists in memory, one line changed on each side", Count(tasks), "cpu",
                    Seconds(merge), "read + split (memchr)", Seconds(split),
                    Times(Ratio(merge, split)), "", ""});
    // The floor is the same benchmark as in the row before, read with the real clock to match this
    // figure.
    auto look = real(Named("look_merging", tasks));
    auto splitWait = real(Named("floor_read_split", tasks));
    rows.push_back({"CheckForChanges taking another program's one-line change", Count(tasks),
                    "real", Seconds(look), "read + split (memchr)", Seconds(splitWait),
                    Times(Ratio(look, splitWait)), "", ""});
  }
  // size_t(0) rather than 0, since the elements of a braced list in a range-for must share one
  // type.
  for (size_t tasks : {size_t(0), kSmallList, kLargeList, kHugeList}) {
    const std::string name = Named("start_to_frame", tasks);
    const std::string count = tasks == 0 ? "0" : Count(tasks);
    // With no tasks there is no list to parse, so the floor's name stays blank and its figure and
    // ratio show "-".
    auto spans = tasks == 0 ? std::nullopt : cpu(Named("floor_span_parse", tasks));
    const bool targeted = tasks == kLargeList;
    auto wall = real(name);
    // Here the target limits the time itself, in seconds, and not the ratio to the floor.
    rows.push_back({"start to first frame (pty)", count, "real", Seconds(wall),
                    tasks == 0 ? "" : "span parse", Seconds(spans), Times(Ratio(wall, spans)),
                    targeted ? "≤ 150 ms" : "", targeted ? Met(wall, 0.150) : ""});
    // The work behind the wait, all threads together: a large list is loaded by several.
    auto used = figures.MinCounter(name, "cpu_seconds");
    // Taken from a counter the benchmark sets after reaping the program, because the program runs
    // as a separate process whose CPU time the benchmark's own clock does not cover.
    rows.push_back({"start to first frame: the program's CPU time, all threads", count, "cpu",
                    Seconds(used), tasks == 0 ? "" : "span parse", Seconds(spans),
                    Times(Ratio(used, spans)), "", ""});
  }
  for (size_t tasks : {size_t(0), kSmallList, kLargeList, kHugeList}) {
    auto rss = figures.MaxCounter(Named("start_to_frame", tasks), "peak_rss");
    std::optional<double> size;
    if (tasks != 0) size = double(FileSize(data.MainPath(tasks)));
    const bool targeted = tasks == kHugeList;
    rows.push_back({"peak resident memory (VmHWM)", tasks == 0 ? "0" : Count(tasks), "",
                    Megabytes(rss), tasks == 0 ? "" : "size of todo.txt", Megabytes(size),
                    Times(Ratio(rss, size)), targeted ? "≤ 4.5×" : "",
                    targeted ? Met(Ratio(rss, size), 4.5) : ""});
  }

  // Nine columns in the order of Row's fields; a new column needs a change in the header, the
  // alignment line and the loop below.
  std::string table =
      "| Measure | Tasks | Clock | Figure | Floor | Floor figure | Ratio | Target | Met |\n"
      "|---|---:|---|---:|---|---:|---:|---|---|\n";
  for (const Row& r : rows) {
    // Cells are inserted unescaped, so no text in a row may contain a vertical bar, which would
    // split the cell.
    table += "| " + r.what + " | " + r.tasks + " | " + r.clock + " | " + r.figure + " | " +
             r.floorName + " | " + r.floorFigure + " | " + r.ratio + " | " + r.target + " | " +
             r.met + " |\n";
  }
  return table;
}

}  // namespace tvk::bench
