#include "cmd/tvk/ui.h"

#include <utility>

#include "cmd/tvk/commands.h"
#include "tovik/local_date.h"
#include "tui/flex.h"
#include "tui/key_names.h"

namespace tvk {
namespace {

using tovik::Side;

constexpr std::chrono::milliseconds kFileCheckInterval{1000};
// A key after this much quiet looks at the files before it runs.
constexpr std::chrono::milliseconds kKeyPause{500};

constexpr tui::Style kErrorStyle = tui::Style{}
                                       .Foreground(tui::Color::Palette(15))
                                       .Background(tui::Color::Palette(160))
                                       .With(tui::Attr::Bold);
constexpr tui::Style kNoticeStyle =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Palette(214));

// The key handler of a pane, installed as its input capture: runs the pane's commands from
// the table of commands and passes every other key on to the pane's own navigation.
tui::InputCapture PaneKeys(UI& ui, Side side) {
  return [&ui, side](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    const Command* command = FindCommand(ev, Scope::Panes);
    if (command == nullptr || !command->run) return ev;
    command->run(ui, side);
    return std::nullopt;
  };
}

}  // namespace

UI::UI(std::unique_ptr<tui::Screen> screen, tovik::Todos& todos)
    : app_(std::make_unique<tui::Application>(std::move(screen))),
      todos_(todos),
      ownedPages_(std::make_unique<tui::Pages>()),
      pages_(ownedPages_.get()),
      prompt_(*app_, *pages_),
      today_(tovik::LocalDate(std::chrono::system_clock::now())) {
  for (Side side : {Side::Day, Side::Main}) {
    pane(side).widget()->SetInputCapture(PaneKeys(*this, side));
    pane(side).OnSelect([this, side](int row) { Mirror(side, row); });
    pane(side).Show(todos_.List(side), &today_);
  }
  help_.OnKey([this](const tui::KeyEvent& ev) {
    if (const Command* command = FindCommand(ev, Scope::Help)) command->run(*this, Side::Main);
  });

  auto panes = std::make_unique<tui::Flex>(tui::FlexDirection::TopToBottom);
  panes->AddItem(dayPane_.TakeWidget(), 0, 1, false);
  panes->AddItem(mainPane_.TakeWidget(), 0, 2, true);

  pages_->SetInputCapture([this](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    if (KeyArrived(ev)) return std::nullopt;
    return ev;
  });
  pages_->AddPage("main", std::move(panes), true, true);
  pages_->AddPage("helpBox", help_.TakePage(), true, false);
  app_->SetRoot(std::move(ownedPages_));

  app_->SetFocus(mainPane_.widget());
  app_->EnableMouse(true);

  todos_.OnChange = [this](const tovik::StoreChange& change) { StoreChanged(change); };
  app_->SetTicker(kFileCheckInterval, [this] {
    today_ = tovik::LocalDate(std::chrono::system_clock::now());
    CheckFiles();
  });
}

UI::~UI() {
  todos_.OnChange = nullptr;
}

std::unique_ptr<UI> NewUI(tovik::Todos& todos, std::unique_ptr<tui::Screen> screen) {
  return std::make_unique<UI>(std::move(screen), todos);
}

std::optional<std::string> UI::Run() {
  return app_->Run();
}

void UI::Stop() {
  app_->Stop();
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
  const tasks::TodoTaskList& own = todos_.List(side);
  if (row < 0 || size_t(row) >= own.size()) return;
  std::optional<int64_t> twin = todos_.TwinOf(side, own[size_t(row)]->ID);
  if (!twin) return;
  // A twin that is linked but not found shows the other pane's first task as selected.
  pane(tovik::Other(side)).Select(int(todos_.List(tovik::Other(side)).IndexOf(*twin)));
}

void UI::StoreChanged(const tovik::StoreChange& change) {
  const std::optional<int64_t> before[2] = {dayPane_.ShownSelectedID(),
                                            mainPane_.ShownSelectedID()};
  for (Side side : {Side::Day, Side::Main}) {
    if (change.Changed(side)) pane(side).Show(todos_.List(side), &today_);
  }
  if (change.select) {
    pane(change.select->side).SelectTask(todos_.List(change.select->side), change.select->id);
  }
  // The focused pane's row may now show another task (the one after a deleted task) without
  // its number changing: that task's twin is shown selected all the same.
  for (Side side : {Side::Day, Side::Main}) {
    if (pane(side).ShownSelectedID() != before[int(side)]) Mirror(side, pane(side).SelectedRow());
  }
  for (const tovik::StoreEvent& event : change.events) status_.OnStoreEvent(event);
  ShowStatus();
}

bool UI::CheckFiles() {
  lastCheck_ = std::chrono::steady_clock::now();
  if (prompt_.IsOpen()) return false;
  struct Chosen {
    std::optional<tasks::TodoTask> task;
    int row;
  };
  Chosen chosen[2];
  for (Side side : {Side::Day, Side::Main}) {
    tasks::TodoTaskPtr task = pane(side).SelectedTask(todos_.List(side));
    chosen[int(side)] = {task ? std::optional<tasks::TodoTask>(*task) : std::nullopt,
                         pane(side).SelectedRow()};
  }
  if (!todos_.CheckForChanges()) return false;
  reloadFrame_ = app_->FramesShown() + 1;
  for (Side side : {Side::Day, Side::Main}) {
    pane(side).Follow(todos_.List(side), chosen[int(side)].task, chosen[int(side)].row);
  }
  return true;
}

bool UI::KeyArrived(const tui::KeyEvent& key) {
  if (app_->FramesSeenByEvent() < reloadFrame_) {
    status_.OnKeyNotRun(tui::ToString(key));
    ShowStatus();
    return true;
  }
  status_.OnKey();
  ShowStatus();
  if (std::chrono::steady_clock::now() - lastCheck_ < kKeyPause) return false;
  if (!CheckFiles()) return false;
  status_.OnKeyNotRun(tui::ToString(key));
  ShowStatus();
  return true;
}

void UI::ShowStatus() {
  std::string text = status_.Text();
  if (!text.empty()) text = " " + text + " ";
  mainPane_.widget()->SetFooter(text, status_.IsError() ? kErrorStyle : kNoticeStyle);
}

}  // namespace tvk
