#include "cmd/tvk/ui.h"

#include "cmd/tvk/help_widget.h"
#include "cmd/tvk/list_content.h"
#include "tasks/task_change.h"
#include "tui/flex.h"
#include "tui/key_names.h"

namespace tvk {
namespace {

constexpr tui::Style kSelectedRow =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Rgb(0xD3, 0xD3, 0xD3));

std::unique_ptr<tui::TableView> MakePane(const char* title) {
  auto pane = std::make_unique<tui::TableView>();
  pane->SetSelectable(true, false);
  pane->SetSelectedStyle(kSelectedRow);
  pane->SetBorder(true);
  pane->SetTitle(title);
  pane->SetTitleAlign(tui::Align::Left);
  return pane;
}

// Selecting a task selects its twin in the other pane, when the pane has the focus (so a
// selection made by mirroring does not mirror back).
void InstallMirroring(UI* ui, bool exec) {
  ui->pane(exec)->SetSelectionChangedFunc([ui, exec](int row, int column) {
    if (!ui->pane(exec)->HasFocus()) return;
    const tasks::TodoTaskList& own = ui->list(exec);
    if (row < 0 || size_t(row) >= own.size()) return;
    const tovik::LinkMap& links = ui->links(exec);
    auto twin = links.find(own[size_t(row)]->ID);
    if (twin == links.end()) return;
    int64_t position = ui->list(!exec).IndexOf(twin->second);
    ui->pane(!exec)->Select(int(position), column);
  });
}

constexpr std::chrono::milliseconds kFileCheckInterval{1000};
// A key after this much quiet looks at the files before it runs.
constexpr std::chrono::milliseconds kKeyPause{500};

constexpr tui::Style kErrorStyle = tui::Style{}
                                       .Foreground(tui::Color::Palette(15))
                                       .Background(tui::Color::Palette(160))
                                       .With(tui::Attr::Bold);
constexpr tui::Style kNoticeStyle =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Palette(214));

// The task a pane's selection stands on, so that it can be found again in the list read anew.
struct SelectedTask {
  int row;
  int column;
  std::optional<tasks::TodoTask> task;
};

SelectedTask Remember(tui::TableView* pane, const tasks::TodoTaskList& list) {
  tui::TableSelection selection = pane->GetSelection();
  SelectedTask selected{selection.row, selection.column, std::nullopt};
  if (selection.row >= 0 && size_t(selection.row) < list.size()) {
    selected.task = *list[size_t(selection.row)];
  }
  return selected;
}

// After another program changed a list, the selection stays on the task the user chose
// (the one equal to it nearest its old row), so that a key acts on what was chosen; a task
// that is gone leaves the row where it was, within the list.
void Follow(tui::TableView* pane, const tasks::TodoTaskList& list, const SelectedTask& selected) {
  int row = selected.row;
  if (selected.task) {
    std::optional<size_t> nearest;
    auto distance = [&](size_t i) { return i > size_t(row) ? i - size_t(row) : size_t(row) - i; };
    for (size_t i = 0; i < list.size(); ++i) {
      if (!tasks::SameFields(*list[i], *selected.task)) continue;
      if (!nearest || distance(i) < distance(*nearest)) nearest = i;
    }
    if (nearest) row = int(*nearest);
  }
  int rows = pane->GetRowCount();
  if (rows > 0 && row >= rows) row = rows - 1;
  if (row != pane->GetSelection().row) pane->Select(row, selected.column);
}

}  // namespace

UI::UI(std::unique_ptr<tui::Screen> screen, tovik::Todos& store)
    : app(std::make_unique<tui::Application>(std::move(screen))), todos(store) {}

UI::~UI() {
  todos.OnEvent = nullptr;
}

std::unique_ptr<UI> NewUI(tovik::Todos& todos, std::unique_ptr<tui::Screen> screen) {
  auto ui = std::make_unique<UI>(std::move(screen), todos);
  UI* u = ui.get();

  auto execPane = MakePane(" Day List ");
  auto mainPane = MakePane(" Main List ");
  u->execList = execPane.get();
  u->todoList = mainPane.get();

  u->helpWidget = u->createHelpWidget();
  auto helpGrid =
      std::make_unique<tui::Grid>(std::vector<int>{0, 30, 0}, std::vector<int>{0, 80, 0});
  u->helpWidget->Root = helpGrid->AddItem(u->helpWidget->TakeRoot(), 1, 1, 1, 1, true);
  u->helpWidget->InstallEscapeFilter();
  u->helpModal = helpGrid.get();

  u->execList->SetInputCapture(makeEventHandler(u, true));
  InstallMirroring(u, true);
  u->refreshExec();

  u->todoList->SetInputCapture(makeEventHandler(u, false));
  InstallMirroring(u, false);
  u->refreshMain();

  auto panes = std::make_unique<tui::Flex>(tui::FlexDirection::TopToBottom);
  panes->AddItem(std::move(execPane), 0, 1, false);
  panes->AddItem(std::move(mainPane), 0, 2, true);

  auto stack = std::make_unique<tui::Pages>();
  stack->SetInputCapture([u](const tui::KeyEvent& ev) -> std::optional<tui::KeyEvent> {
    if (u->keyArrived(ev)) return std::nullopt;
    return ev;
  });
  stack->AddPage("main", std::move(panes), true, true);
  stack->AddPage("helpBox", std::move(helpGrid), true, false);
  u->pages = stack.get();
  u->app->SetRoot(std::move(stack));

  u->app->SetFocus(u->todoList);
  u->app->EnableMouse(true);

  todos.OnEvent = [u](const tovik::StoreEvent& event) {
    u->status.OnStoreEvent(event);
    u->showStatus();
  };
  u->app->SetTicker(kFileCheckInterval, [u] { u->checkFiles(); });
  return ui;
}

std::optional<std::string> UI::Run() {
  return app->Run();
}

void UI::Stop() {
  app->Stop();
}

bool UI::checkFiles() {
  lastCheck = std::chrono::steady_clock::now();
  if (pages->HasPage("prompt")) return false;
  const SelectedTask day = Remember(execList, todos.ExecList);
  const SelectedTask main = Remember(todoList, todos.MainList);
  if (!todos.CheckForChanges()) return false;
  reloadFrame = app->FramesShown() + 1;
  refreshExec();
  refreshMain();
  Follow(execList, todos.ExecList, day);
  Follow(todoList, todos.MainList, main);
  return true;
}

bool UI::keyArrived(const tui::KeyEvent& key) {
  if (app->FramesSeenByEvent() < reloadFrame) {
    status.OnKeyNotRun(tui::ToString(key));
    showStatus();
    return true;
  }
  status.OnKey();
  showStatus();
  if (std::chrono::steady_clock::now() - lastCheck < kKeyPause) return false;
  if (!checkFiles()) return false;
  status.OnKeyNotRun(tui::ToString(key));
  showStatus();
  return true;
}

void UI::showStatus() {
  std::string text = status.Text();
  if (!text.empty()) text = " " + text + " ";
  todoList->SetFooter(text, status.IsError() ? kErrorStyle : kNoticeStyle);
}

void UI::refreshExec() {
  execList->SetContent(std::make_unique<ListContent>(todos.ExecList));
}

void UI::refreshMain() {
  todoList->SetContent(std::make_unique<ListContent>(todos.MainList));
}

}  // namespace tvk
