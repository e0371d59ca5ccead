#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/tvk/ui.h"
#include "tests/tasks/test_files.h"
#include "tovik/locations.h"
#include "tovik/logger.h"
#include "tovik/todos.h"
#include "tui/key_names.h"
#include "tui/memory_screen.h"

namespace tvk::testing {

namespace fs = std::filesystem;

using tasks_test::ReadFile;
using tasks_test::WriteFile;

// A todo directory with the given lists, a store loaded over it at a fixed start-up time, and
// the program's screen on an in-memory terminal. Keys and clicks go through the application
// exactly as the event loop hands them on; every step is followed by a drawing.
class UiFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    ui_.reset();
    todos_.reset();
    tovik::SetLogSinkForTesting(nullptr);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void Start(const std::string& mainList, const std::string& dayList, int width = 80,
             int height = 30) {
    char tmpl[] = "/tmp/tvk-ui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "exec");
    // Noon of a fixed day: the day list's name does not depend on when the test runs.
    startup_ = std::chrono::system_clock::from_time_t(1797508800);  // 2026-12-17 12:00 UTC
    auto dayPath = tovik::getDayPath(dir_.string(), startup_);
    ASSERT_TRUE(dayPath.ok());
    dayPath_ = *dayPath;
    mainPath_ = dir_ / "todo.txt";
    if (!mainList.empty()) WriteFile(mainPath_, mainList);
    if (!dayList.empty()) WriteFile(dayPath_, dayList);
    tovik::SetLogSinkForTesting([this](std::string_view line) { log_.emplace_back(line); });

    todos_ = std::make_unique<tovik::Todos>(dir_.string());
    ASSERT_TRUE(todos_->LoadLists(startup_).ok());
    auto screen = std::make_unique<tui::MemoryScreen>(width, height);
    screen_ = screen.get();
    wall_ = startup_;
    ui_ = NewUI(*todos_, std::move(screen),
                Clock{[this] { return wall_; }, [this] { return steady_; }});
    ui_->app().Draw();
  }

  // A tick of the loop's ticker, and the frame after it.
  void Tick() {
    ui_->Tick();
    ui_->app().Draw();
  }
  // Another program's version of todo.txt, renamed into place as editors and sync tools do.
  void Outside(const std::string& bytes) {
    WriteFile(dir_ / "todo.txt.new", bytes);
    ASSERT_EQ(std::rename((dir_ / "todo.txt.new").c_str(), mainPath_.c_str()), 0);
  }

  // Lets time pass on the program's clocks (nothing sleeps).
  void Pass(std::chrono::milliseconds time) {
    steady_ += time;
    wall_ += time;
  }

  // Sends keys written as text ("<tab>jjx"), drawing after each as the loop does.
  void Keys(std::string_view keys) {
    std::string error;
    const std::vector<tui::KeyEvent> parsed = tui::ParseKeys(keys, &error);
    if (!error.empty()) ADD_FAILURE() << error << " in \"" << keys << "\"";
    for (const tui::KeyEvent& key : parsed) {
      ui_->app().Dispatch(key, clock_);
      ui_->app().Draw();
    }
  }
  void Type(std::string_view text) {
    for (char c : text) {
      ui_->app().Dispatch(tui::KeyEvent{tui::Key::Rune, char32_t(static_cast<unsigned char>(c))},
                          clock_);
      ui_->app().Draw();
    }
  }
  // A left click at a cell: press and release, later than any click before it.
  void Click(int x, int y) {
    clock_ += std::chrono::seconds(1);
    Mouse(tui::MouseAction::Press, tui::MouseButton::Left, x, y);
    Mouse(tui::MouseAction::Release, tui::MouseButton::Left, x, y);
  }
  void Mouse(tui::MouseAction action, tui::MouseButton button, int x, int y) {
    ui_->app().Dispatch(tui::MouseEvent{action, button, x, y, tui::Mod::None}, clock_);
    ui_->app().Draw();
  }

  std::string Row(int y) const { return screen_->shown().RowText(y); }
  // The first screen row that shows the text, or -1.
  int RowOf(const std::string& text) const {
    for (int y = 0; y < screen_->shown().height(); ++y) {
      if (Row(y).find(text) != std::string::npos) return y;
    }
    return -1;
  }
  const tui::Cell& CellAt(int x, int y) const { return screen_->shown().at(x, y); }
  // The first cell of row y whose text starts `text`, or -1.
  int Find(int y, std::string_view text) const {
    std::string row = Row(y);
    size_t at = row.find(text);
    if (at == std::string::npos) return -1;
    // Count cells up to that byte (continuation cells add nothing to the text).
    int x = 0;
    size_t bytes = 0;
    while (x < screen_->shown().width() && bytes < at) {
      const tui::Cell& c = screen_->shown().at(x, y);
      bytes += c.text.size();
      ++x;
    }
    return x;
  }

  std::string MainFile() const { return ReadFile(mainPath_); }
  std::string DayFile() const { return ReadFile(dayPath_); }
  bool DayFileExists() const { return fs::exists(dayPath_); }
  bool MainFileExists() const { return fs::exists(mainPath_); }

  int MainRow() const { return ui_->pane(tovik::Side::Main).widget()->GetSelection().row; }
  int DayRow() const { return ui_->pane(tovik::Side::Day).widget()->GetSelection().row; }
  bool MainFocused() const {
    return ui_->app().GetFocus() == ui_->pane(tovik::Side::Main).widget();
  }
  bool DayFocused() const { return ui_->app().GetFocus() == ui_->pane(tovik::Side::Day).widget(); }

  fs::path dir_;
  fs::path mainPath_;
  std::string dayPath_;
  std::chrono::system_clock::time_point startup_;
  tui::Application::Clock::time_point clock_ = tui::Application::Clock::now();
  // The program's clocks: the wall clock starts at the start-up time.
  std::chrono::system_clock::time_point wall_;
  std::chrono::steady_clock::time_point steady_ = std::chrono::steady_clock::now();
  std::vector<std::string> log_;
  std::unique_ptr<tovik::Todos> todos_;
  tui::MemoryScreen* screen_ = nullptr;
  std::unique_ptr<UI> ui_;
};

}  // namespace tvk::testing
