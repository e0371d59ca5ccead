#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cmd/tvk/clock.h"
#include "cmd/tvk/help_overlay.h"
#include "cmd/tvk/list_pane.h"
#include "cmd/tvk/prompt.h"
#include "cmd/tvk/status_line.h"
#include "tasks/date.h"
#include "tovik/todos.h"
#include "tui/application.h"
#include "tui/pages.h"
#include "tui/screen.h"

namespace tvk {

// The program's one screen: the day pane above the main pane, the help overlay and the
// prompt as pages over them, and the status line on the main pane's bottom border. It ties
// the parts together: keys go to the table of commands, commands go to the store, and the
// store's report of what a command did refreshes the panes and the status line. Everything
// here runs on the event loop's thread.
class UI {
 public:
  UI(std::unique_ptr<tui::Screen> screen, tovik::Todos& todos, Clock clock = {});
  ~UI();
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

  // The event loop: returns when the user quits; gives the reason when the terminal failed.
  std::optional<std::string> Run();
  void Stop();
  // Quits once nothing waits to be saved: at once, or when another program's lock lets the
  // save through (the status line says so meanwhile).
  void Quit();

  tui::Application& app() { return *app_; }
  tovik::Todos& todos() { return todos_; }
  const Clock& clock() const { return clock_; }
  ListPane& pane(tovik::Side side) { return side == tovik::Side::Day ? dayPane_ : mainPane_; }
  // The pane that has the focus (the main pane while an overlay has it).
  tovik::Side focusedSide() const;
  Prompt& prompt() { return prompt_; }
  HelpOverlay& help() { return help_; }
  tui::Pages& pages() { return *pages_; }

  void ShowHelp();
  void HideHelp();
  // Gives the other pane the focus.
  void SwitchPane();
  // Shows a notice on the status line until the next key.
  void Notice(std::string text);
  // The text of the last search of this run.
  std::string& searchText() { return searchText_; }
  // Today's date, as the panes judge due dates by it.
  tasks::Date today() const { return today_; }

  // Shows the day list of another date in the day pane (see tovik::Todos::ShowDay); the
  // title says which. A pane that shows today's list follows the date over midnight.
  void ShowDay(tasks::Date date);
  // Changes what the pane leaves out (its filter, H) and shows the list anew: the selection
  // stays on its task when it is still shown, else goes to the next task shown (or the
  // last), and the twin's selection follows.
  void ChangeView(tovik::Side side, const std::function<void(ListView&)>& change);
  // Selects the task in its pane, shown there even when the pane's view would leave it out
  // (a task the user just added): the user sees what the command did.
  void Reveal(tovik::Side side, int64_t id);

  // Looks at both list files and shows another program's changes. A key acts on the screen
  // the user saw when typing it, so another program's version is taken only when the
  // keyboard has been quiet for a moment and no key is waiting (else it waits for the next
  // look, and the keys' own saves merge with it); and not while the prompt is open. The
  // selection stays on the task it was on. Gives true when a list took another version.
  bool CheckFiles();
  // The ticker's work: today's date (a day pane that shows today's list moves to the new
  // one), and a look at the files about once a second. Gives true when the screen is to be
  // drawn again.
  bool Tick();

 private:
  // Every key passes here first: it ends notices and marks the keyboard busy.
  void KeyArrived();
  // What the store did: the panes show the lists as they are now, the selection goes where
  // the command put it, and the status line tells what happened to the files.
  void StoreChanged(const tovik::StoreChange& change);
  void ShowStatus();
  // Whether the screen may change under the user now: no prompt open, the keyboard quiet for
  // a moment and no key waiting, so that a key acts on the screen the user saw.
  bool MayChangeUnderUser() const;
  // Past midnight a day pane that showed today's list moves to the new day's, tried with each
  // look at the files (a lock that another program holds is tried again at the next).
  void FollowToday();
  // The day pane's title, after the day list shown or today changed.
  void ShowDayTitle();
  // The links that mark the planned tasks of the side's pane: the main pane's only.
  const tovik::LinkMap* Planned(tovik::Side side) const;
  // Selecting a task selects its twin in the other pane, when the pane has the focus (so a
  // selection made by mirroring does not mirror back).
  void Mirror(tovik::Side side, int row);
  // Selects the twin of the task on the row, if the other pane shows it: a twin that pane's
  // view leaves out is not selected, and its selection stays where it was.
  void MirrorRow(tovik::Side side, int row);
  // Shows the pane's list as it is now; the selection stays on its task wherever the list
  // moved it, and in view when the task no longer matches the view (a notice says why).
  void Refresh(tovik::Side side);
  void NoticeKept(tovik::Side side, int64_t id);

  std::unique_ptr<tui::Application> app_;  // owns the screen and the widget tree
  tovik::Todos& todos_;
  ListPane dayPane_{tovik::Side::Day, " Day List "};
  ListPane mainPane_{tovik::Side::Main, " Main List "};
  HelpOverlay help_;
  std::unique_ptr<tui::Pages> ownedPages_;  // until the application takes it as its root
  tui::Pages* pages_;                       // the root: pages "main", "helpBox" and "prompt"
  Prompt prompt_;
  StatusLine status_;
  Clock clock_;
  std::chrono::steady_clock::time_point lastCheck_;
  std::chrono::steady_clock::time_point lastKey_;
  bool changedSinceTick_ = false;  // the store told something the screen shows
  bool quitWhenSaved_ = false;
  std::string searchText_;
  tasks::Date today_;
  tasks::Date shownDay_;       // the date of the day list the pane shows
  bool followsToday_ = false;  // it shows today's list, and moves on at midnight
};

// Builds the screen over a loaded store.
std::unique_ptr<UI> NewUI(tovik::Todos& todos, std::unique_ptr<tui::Screen> screen,
                          Clock clock = {});

}  // namespace tvk
