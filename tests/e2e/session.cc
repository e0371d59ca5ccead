#include "tests/e2e/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "tasks/date.h"
#include "tovik/local_date.h"

namespace tvk::e2e {

std::string WithDates(std::string text) {
  const auto now = std::chrono::system_clock::now();
  auto dayFrom = [&now](int days) {
    return tovik::LocalDate(now + std::chrono::hours(24 * days));
  };
  auto replaceAll = [&text](std::string_view mark, const std::string& date) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), date);
  };
  for (const auto& [mark, days] :
       {std::pair{"{today}", 0}, std::pair{"{tomorrow}", 1}, std::pair{"{in 3 days}", 3}}) {
    replaceAll(mark, tasks::FormatDate(dayFrom(days)));
  }
  // As long as the text it stands for, so that a row's border keeps its length in the source.
  replaceAll("{today, short}", tovik::WeekdayDate(dayFrom(0)));
  // "{-3d, weekday}", "{-3d date}" and "{-3d}": a day before today, with its weekday or as
  // written in lines (the first two as long as their text).
  for (int days = 1; days <= 9; ++days) {
    const std::string back = "{-" + std::to_string(days) + "d";
    replaceAll(back + ", weekday}", tovik::WeekdayDate(dayFrom(-days)));
    replaceAll(back + " date}", tasks::FormatDate(dayFrom(-days)));
    replaceAll(back + "}", tasks::FormatDate(dayFrom(-days)));
  }
  return text;
}

bool DrawnSelected(const test::ScreenCell& cell) {
  // #D3D3D3, as a 256-colour terminal shows it.
  return cell.bg == test::TermColor::Palette(252) || cell.reverse;
}

void AppendTo(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ::close(fd);
}

void RenameOver(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.string() + ".other-program";
  WriteFile(temp, bytes);
  ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0) << path;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> Session::Screen() const {
  std::vector<std::string> rows;
  for (int y = 0; y < term_->rows(); ++y) rows.push_back(Row(y));
  return rows;
}

std::string EscapedTail(const std::string& output, size_t bytes) {
  std::string tail;
  for (const char ch : output.substr(output.size() > bytes ? output.size() - bytes : 0)) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0x1b) {
      tail += "\\e";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      tail += hex;
    } else {
      tail += ch;
    }
  }
  return tail;
}

namespace {

// The rows as a session's source writes them.
std::string Listed(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "    \"" + row + "\",\n";
  return text;
}

}  // namespace

void Session::ExpectScreen(const std::vector<std::string>& rows) const {
  std::vector<std::string> expected;
  for (const std::string& row : rows) expected.push_back(WithDates(row));
  const std::vector<std::string> shown = Screen();
  if (shown != expected) {
    ADD_FAILURE() << "--- screen\n" << Listed(shown) << "--- expected\n" << Listed(expected);
  }
}

namespace {

constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

}  // namespace

void Session::SetFakeTime(const std::string& when) {
  // Written whole and renamed, so that the program never reads half a time.
  RenameOver(dir_ / "fake-time", when + "\n");
}

void Session::StartAt(const std::string& when, const std::string& mainList,
                      const std::string& dayList, int cols, int rows) {
  ASSERT_TRUE(fs::exists(kFakeTimeLibrary))
      << kFakeTimeLibrary << " is missing: scripts/setup --test installs the faketime package";
  fs::create_directories(dir_ / "exec");
  WriteFile(dir_ / "fake-time", when + "\n");
  // The date's digits name the day list: "2026-12-17 ..." is exec/20261217.txt.
  dayPath_ = (dir_ / "exec" / (when.substr(0, 4) + when.substr(5, 2) + when.substr(8, 2) + ".txt"))
                 .string();
  if (!mainList.empty()) WriteFile(dir_ / "todo.txt", mainList);
  if (!dayList.empty()) WriteFile(dayPath_, dayList);
  terminal_.env["TZ"] = "UTC";
  terminal_.env["LD_PRELOAD"] = kFakeTimeLibrary;
  terminal_.env["FAKETIME_TIMESTAMP_FILE"] = (dir_ / "fake-time").string();
  // Read at every look at the clock, so that SetFakeTime takes effect at once.
  terminal_.env["FAKETIME_NO_CACHE"] = "1";
  terminal_.env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  // A sanitizer's runtime would insist on coming first among the preloaded libraries.
  const char* asan = std::getenv("ASAN_OPTIONS");
  terminal_.env["ASAN_OPTIONS"] =
      std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
  Launch({TVK_BINARY, dir_.string()}, cols, rows);
  ASSERT_TRUE(term_->WaitSettled());
}

bool Session::ListsShow(std::string_view text) const {
  for (int y = 0; y < term_->rows(); ++y) {
    const std::string row = Row(y);
    if (!row.starts_with("│") && !row.starts_with("║")) continue;  // a border
    // A pane's row runs from its left border to the next frame character: its right
    // border, or the left side of a prompt over it.
    size_t end = row.size();
    for (std::string_view frame : {"│", "║", "┌", "└"}) {
      end = std::min(end, row.find(frame, 1));
    }
    if (std::string_view(row).substr(0, end).find(text) != std::string_view::npos) return true;
  }
  return false;
}

bool Session::PromptShows(std::string_view text, std::string_view footer) const {
  // The field begins right after the prompt's left border; its bottom border is below.
  const auto field = term_->Find("│" + std::string(text));
  return field && field->second + 1 < term_->rows() &&
         Row(field->second + 1).find(footer) != std::string::npos;
}

std::vector<int> Session::SelectedRows() const {
  std::vector<int> rows;
  for (int y = 0; y < term_->rows(); ++y) {
    int drawn = 0;
    const int inside = term_->cols() - 2;
    for (int x = 1; x <= inside; ++x) drawn += DrawnSelected(CellAt(x, y));
    if (drawn == inside) rows.push_back(y);
    if (drawn > 0 && drawn < inside) {
      ADD_FAILURE() << "row " << y << " is drawn selected in " << drawn << " of its " << inside
                    << " cells\n"
                    << term_->ScreenText();
    }
  }
  return rows;
}

}  // namespace tvk::e2e
