#include "cmd/tvk/ui.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "cmd/tvk/commands.h"
#include "cmd/tvk/day_title.h"
#include "tasks/quote_bytes.h"
#include "tovik/local_date.h"
#include "tui/flex.h"
#include "tui/key_names.h"

namespace tvk {
namespace {

using tovik::Side;

// How often the files are looked at, and how often the ticker comes to see whether it is
// time (a look put off by typing is tried again soon).
constexpr std::chrono::milliseconds kFileCheckInterval{1000};
constexpr std::chrono::milliseconds kTickInterval{250};
// Another program's version is taken only after this much quiet from the keyboard: keys
// typed in a burst act on the screen the user saw when typing them.
constexpr std::chrono::milliseconds kQuietBeforeReload{300};

constexpr tui::Style kErrorStyle = tui::Style{}
                                       .Foreground(tui::Color::Palette(15))
                                       .Background(tui::Color::Palette(160))
                                       .With(tui::Attr::Bold);
constexpr tui::Style kNoticeStyle =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Palette(214));

// The key handler of a pane, installed as its input capture: runs the pane's commands and
// motions from the table of commands. Other keys are passed on, and the table, which binds
// none of its own, leaves them.
tui::InputCapture PaneKeys(UI& ui, Side side) {
  return [&ui, side](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    const Command* command = FindCommand(ev, Scope::Panes);
    if (command == nullptr) return ev;
    if (const auto* motion = std::get_if<tui::TableMotion>(&command->action)) {
      ui.pane(side).widget()->Move(*motion);
    } else {
      std::get<CommandFunc>(command->action)(CommandContext{ui, ui.todos(), ui.clock(), side});
    }
    return std::nullopt;
  };
}

}  // namespace

UI::UI(std::unique_ptr<tui::Screen> screen, tovik::Todos& todos, Clock clock)
    : app_(std::make_unique<tui::Application>(std::move(screen))),
      todos_(todos),
      ownedPages_(std::make_unique<tui::Pages>()),
      pages_(ownedPages_.get()),
      prompt_(*app_, *pages_),
      clock_(std::move(clock)),
      lastCheck_(clock_.steady()),
      lastKey_(lastCheck_ - kQuietBeforeReload),
      today_(tovik::LocalDate(clock_.wall())) {
  for (Side side : {Side::Day, Side::Main}) {
    pane(side).widget()->SetInputCapture(PaneKeys(*this, side));
    pane(side).OnSelect([this, side](int row) { Mirror(side, row); });
  }
  for (Side side : {Side::Day, Side::Main}) pane(side).Show(todos_.List(side), &today_, Planned(side));
  shownDay_ = todos_.DayDate();
  followsToday_ = shownDay_ == today_;
  ShowDayTitle();
  help_.OnKey([this](const tui::KeyEvent& ev) {
    if (const Command* command = FindCommand(ev, Scope::Help)) {
      std::get<CommandFunc>(command->action)(CommandContext{*this, todos_, clock_, Side::Main});
    } else if (const Command* pane = FindCommand(ev, Scope::Panes)) {
      if (const auto* motion = std::get_if<tui::TableMotion>(&pane->action)) help_.Scroll(*motion);
    }
  });

  auto panes = std::make_unique<tui::Flex>(tui::FlexDirection::TopToBottom);
  panes->AddItem(dayPane_.TakeWidget(), 0, 1, false);
  panes->AddItem(mainPane_.TakeWidget(), 0, 2, true);

  pages_->SetInputCapture([this](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    KeyArrived();
    return ev;
  });
  pages_->AddPage("main", std::move(panes), true, true);
  pages_->AddPage("helpBox", help_.TakePage(), true, false);
  app_->SetRoot(std::move(ownedPages_));

  app_->SetFocus(mainPane_.widget());
  app_->EnableMouse(true);

  todos_.OnChange = [this](const tovik::StoreChange& change) { StoreChanged(change); };
  // What the start-up did to the files (a save cut short finished, a version kept).
  for (const tovik::StoreEvent& event : todos_.TakeUnshownEvents()) status_.OnStoreEvent(event);
  // A new day's plan starts empty: the user is told what the last one left open. The look
  // goes a month back at most, so that the start stays quick over years of day lists.
  if (todos_.List(Side::Day).empty()) {
    if (auto open = todos_.OpenTasksBefore(todos_.DayDate(), 31)) {
      const size_t n = open->mainIDs.size();
      Notice(std::to_string(n) + (n == 1 ? " open task on " : " open tasks on ") +
             tovik::WeekdayDate(open->date) +
             (n == 1 ? ": b brings it forward" : ": b brings them forward"));
    }
  }
  ShowStatus();
  // Completions and conflict copies are dated by the same clock as the screen.
  todos_.Now = clock_.wall;
  app_->SetTicker(kTickInterval, [this] { return Tick(); });
}

UI::~UI() {
  todos_.OnChange = nullptr;
}

std::unique_ptr<UI> NewUI(tovik::Todos& todos, std::unique_ptr<tui::Screen> screen,
                          Clock clock) {
  return std::make_unique<UI>(std::move(screen), todos, std::move(clock));
}

std::optional<std::string> UI::Run() {
  return app_->Run();
}

void UI::Stop() {
  app_->Stop();
}

void UI::Quit() {
  if (todos_.SaveWaiting()) {
    Stop();
    return;
  }
  quitWhenSaved_ = true;
  Notice("quits once the changes are saved: another program holds the lock (Ctrl-C quits now)");
}

Side UI::focusedSide() const {
  return app_->GetFocus() == dayPane_.widget() ? Side::Day : Side::Main;
}

void UI::SwitchPane() {
  app_->SetFocus(pane(tovik::Other(focusedSide())).widget());
}

void UI::Notice(std::string text) {
  status_.OnStoreEvent(
      tovik::StoreEvent{tovik::StoreEvent::Kind::Notice, Side::Main, std::move(text)});
  ShowStatus();
}

void UI::ShowHelp() {
  help_.Show(*app_, *pages_);
}

void UI::HideHelp() {
  help_.Hide(*pages_);
}

void UI::Mirror(Side side, int row) {
  if (!pane(side).widget()->HasFocus()) return;
  MirrorRow(side, row);
}

void UI::MirrorRow(Side side, int row) {
  tasks::TodoTaskPtr task = pane(side).ShownTask(row);
  if (!task) return;
  std::optional<int64_t> twin = todos_.TwinOf(side, task->ID);
  if (!twin) return;
  const Side other = tovik::Other(side);
  // A twin that is linked but not found shows the other pane's first task as selected.
  if (todos_.List(other).IndexOf(*twin) < 0) {
    pane(other).Select(-1);
    return;
  }
  (void)pane(other).SelectTask(*twin);
}

void UI::Refresh(Side side) {
  ListPane& p = pane(side);
  const tasks::TodoTaskList& list = todos_.List(side);
  const std::optional<int64_t> selected = p.ShownSelectedID();
  if (p.Show(list, &today_, Planned(side), selected)) NoticeKept(side, *selected);
  // The selection stays on its task wherever the list moved it (another program's lines
  // merged in above it); a task that has gone leaves the row where it was.
  if (!selected) return;
  if (std::optional<int> row = p.RowOf(*selected); row && *row != p.SelectedRow()) {
    p.Select(*row);
  }
}

void UI::Reveal(Side side, int64_t id) {
  ListPane& p = pane(side);
  const tasks::TodoTaskList& list = todos_.List(side);
  if (p.SelectTask(id) || list.IndexOf(id) < 0) return;
  p.view().Keep(id);
  p.Show(list, &today_, Planned(side));
  NoticeKept(side, id);
  p.SelectTask(id);
}

void UI::NoticeKept(Side side, int64_t id) {
  tasks::TodoTaskPtr task = todos_.List(side).Find(id);
  if (!task) return;
  std::optional<std::string> why = pane(side).view().LeftOutBecause(*task, today_);
  if (!why) return;
  Notice("'" + tasks::EscapeControls(task->Todo) + "' " + *why + ": shown until the next f or H");
}

void UI::ChangeView(Side side, const std::function<void(ListView&)>& change) {
  ListPane& p = pane(side);
  const tasks::TodoTaskList& list = todos_.List(side);
  const std::optional<int64_t> selected = p.ShownSelectedID();
  const std::optional<size_t> position = p.Position(p.SelectedRow());
  change(p.view());
  p.Show(list, &today_, Planned(side));
  std::optional<int> row = selected ? p.RowOf(*selected) : std::nullopt;
  if (!row) row = std::min(position ? p.RowFrom(*position) : 0, std::max(0, p.RowCount() - 1));
  p.Select(*row);
  if (p.ShownSelectedID() != selected) MirrorRow(side, *row);
  changedSinceTick_ = true;
}

void UI::ShowDay(tasks::Date date) {
  if (!todos_.ShowDay(date).ok()) return;
  followsToday_ = todos_.DayDate() == today_;
}

void UI::ShowDayTitle() {
  dayPane_.SetTitle(DayTitle(shownDay_, today_));
}

const tovik::LinkMap* UI::Planned(Side side) const {
  return side == Side::Main ? &todos_.Links(Side::Main) : nullptr;
}

void UI::StoreChanged(const tovik::StoreChange& change) {
  const std::optional<int64_t> before[2] = {dayPane_.ShownSelectedID(),
                                            mainPane_.ShownSelectedID()};
  if (todos_.DayDate() != shownDay_) {
    // Another date's list: its first task is selected, as at start.
    shownDay_ = todos_.DayDate();
    ShowDayTitle();
    dayPane_.Show(todos_.List(Side::Day), &today_, Planned(Side::Day));
    dayPane_.widget()->Select(0, dayPane_.widget()->GetSelection().column);
  }
  for (Side side : {Side::Day, Side::Main}) {
    // The main pane's marks of planned tasks read the store's links as they are at drawing:
    // a change of the day list alone leaves the main pane's rows as they are.
    if (change.Changed(side)) Refresh(side);
  }
  if (change.select) Reveal(change.select->side, change.select->id);
  // The focused pane's row may now show another task (the one after a deleted task) without
  // its number changing: that task's twin is shown selected all the same.
  for (Side side : {Side::Day, Side::Main}) {
    if (pane(side).ShownSelectedID() != before[int(side)]) Mirror(side, pane(side).SelectedRow());
  }
  for (const tovik::StoreEvent& event : change.events) status_.OnStoreEvent(event);
  ShowStatus();
  changedSinceTick_ = true;
}

bool UI::Tick() {
  const tasks::Date today = tovik::LocalDate(clock_.wall());
  const bool newDay = today != today_;
  today_ = today;
  // Due dates turn overdue, and tasks that waited for today come into view.
  if (newDay) {
    for (Side side : {Side::Day, Side::Main}) Refresh(side);
    ShowDayTitle();
  }
  // A save that waited for another program's lock goes through as soon as it can.
  if (todos_.HasUnsaved() && todos_.SaveWaiting() && quitWhenSaved_) Stop();
  if (clock_.steady() - lastCheck_ >= kFileCheckInterval) {
    FollowToday();
    CheckFiles();
  }
  // A look that took nothing may still have told something (a version that does not read).
  return std::exchange(changedSinceTick_, false) || newDay;
}

void UI::FollowToday() {
  // Only when no key can have been typed on the old list (the move waits for the keyboard,
  // as another program's version does), and not while a change of it waits to be saved.
  if (!followsToday_ || todos_.DayDate() == today_ || todos_.HasUnsaved(Side::Day) ||
      !MayChangeUnderUser()) {
    return;
  }
  if (todos_.ShowDay(today_).ok() && todos_.DayDate() == today_) {
    Notice("a new day: the day pane shows " + tovik::WeekdayDate(today_));
    changedSinceTick_ = true;
  }
}

bool UI::MayChangeUnderUser() const {
  // An edit finds its task by ID when confirmed, and its save merges: the prompt is left
  // alone while it is open.
  if (prompt_.IsOpen()) return false;
  return clock_.steady() - lastKey_ >= kQuietBeforeReload && !app_->InputPending();
}

bool UI::CheckFiles() {
  if (!MayChangeUnderUser()) return false;
  lastCheck_ = clock_.steady();
  // Keys typed while the files were read were typed on the screen as it is: the version
  // read waits for the next look.
  return todos_.CheckForChanges([this] { return !app_->InputPending(); });
}

void UI::KeyArrived() {
  lastKey_ = clock_.steady();
  status_.OnKey();
  ShowStatus();
}

void UI::ShowStatus() {
  std::string text = status_.Text();
  if (!text.empty()) text = " " + text + " ";
  mainPane_.widget()->SetFooter(text, status_.IsError() ? kErrorStyle : kNoticeStyle);
}

}  // namespace tvk
