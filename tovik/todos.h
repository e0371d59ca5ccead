#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tasks/date.h"
#include "tasks/done_file.h"
#include "tasks/file_snapshot.h"
#include "tasks/result.h"
#include "tasks/save_lock.h"
#include "tasks/signal_deferral.h"
#include "tasks/task_change.h"
#include "tasks/task_list.h"
#include "tovik/shared_list_file.h"
#include "tovik/store_event.h"
#include "tovik/twin_links.h"

namespace tovik {

// A task of one of the lists.
struct TaskRef {
  Side side;
  int64_t id;
};

// What one command of the store did, or one look at the files that read a list again: told
// to the screen once, when it is over.
struct StoreChange {
  bool dayList = false;   // the day list's tasks were added, removed, moved or changed
  bool mainList = false;  // the same for the main list
  // The task the selection goes to: a task the command moved.
  std::optional<TaskRef> select;
  std::vector<StoreEvent> events;  // what happened to the files, in order

  bool Changed(Side side) const { return side == Side::Day ? dayList : mainList; }
};

// The store: the main list and one day list (the start-up date's, or another date's that
// ShowDay shows), their files, and the links between twins. A day-list task's twin is a
// main-list task with the same description: the one that is equal in every field, or else
// the first; a task copied to the day list stays the twin of the task it was copied from.
//
// It owns every task record of both lists and is the only writer of list files. Each
// command is one unit: it changes a task and its twin, writes the lists it changed, and
// then tells OnChange once what it did. Every failure is told that way (and logged), and
// also returned. The screen reads the lists through List(); its tasks are values that
// never change (a change puts a new record in the old one's place, with the same ID).
//
// Other programs write the same files. A save, or a look for their changes, merges their
// version with the lists in memory (see SharedListFile): tasks keep their IDs, a change of a
// main task reaches its twin, and commands that are undone later merge the same way. Every
// save, and every look, is done under the todo folder's lock, so that a second tvk sees a
// command's two files together.
//
// A command whose save fails is taken back whole: the lists (and the files it wrote before
// the failure) are as they were, it is not in the undo history, and the notice says what
// failed and that nothing changed. A command whose save finds the lock held by another
// program for more than a moment stays: its save waits (SaveWaiting tries again), so that
// the screen is never held up.
class Todos {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit Todos(std::string todoDir = "") : todoDir_(std::move(todoDir)) {}
  Todos(Todos&&) = default;
  Todos& operator=(Todos&&) = default;

  // Reads both lists and links the twins; day-list tasks without a twin are appended to the
  // main list, which is then written. A failure names the file, line and problem; after it
  // no file has been written and no links exist. The day list is the one of the local date
  // of `startup`, until ShowDay shows another.
  tasks::Status LoadLists(
      std::chrono::system_clock::time_point startup = std::chrono::system_clock::now());

  // The date of the day list the store holds: the start-up's local date, until ShowDay.
  tasks::Date DayDate() const { return dayDate_; }
  // Holds the day list of another date from now on: every command works on it as on the
  // start-up's. Its file is read under the folder's lock; a date without one is an empty
  // list, and its file is made only when a task is added. Its tasks get IDs never handed
  // out before in the run, and day tasks without a twin are not added to the main list (an
  // old day list holds tasks the user has since deleted). Refused, and nothing changes,
  // while the day list shown waits to be saved, or when the file does not read.
  tasks::Status ShowDay(tasks::Date date);
  // The nearest date before (after) `date` that has a day list file, if any.
  std::optional<tasks::Date> DayListBefore(tasks::Date date) const;
  std::optional<tasks::Date> DayListAfter(tasks::Date date) const;

  // Open tasks of an earlier day list: those not completed there whose main twin is still on
  // the main list and not completed (a task the user deleted, archived or finished is not
  // brought back), as the main IDs of those twins.
  struct OpenTasks {
    tasks::Date date;
    std::vector<int64_t> mainIDs;
  };
  // The latest day list before `date` that has open tasks, looking at no more than
  // `maxLists` lists back.
  std::optional<OpenTasks> OpenTasksBefore(tasks::Date date, size_t maxLists = SIZE_MAX) const;
  // Copies the open tasks of the latest earlier day list that has any to the day list shown,
  // as CopyToDay does (linked to their main twins; those there already are skipped): one
  // command, one undo. Gives how many were brought.
  tasks::Result<int> BringForward();

  // What happened while no one was told (OnChange unset): the start-up's notices, such as a
  // save cut short that was finished, or a version a killed save left that was kept.
  std::vector<StoreEvent> TakeUnshownEvents();

  // The directory named on the command line, or empty.
  const std::string& TodoDir() const { return todoDir_; }
  const tasks::TodoTaskList& List(Side side) const { return record(side).tasks; }
  const std::string& Path(Side side) const { return record(side).file.path(); }
  // A task's ID on this side to the ID of its twin on the other (a main task with several
  // day twins maps to the last of them).
  const LinkMap& Links(Side side) const { return record(side).twins; }
  std::optional<int64_t> TwinOf(Side side, int64_t id) const;

  // How many bytes a typed text may have so that the task's line still fits in a list file,
  // its line end counted: for a new task (no ID), or for the line of the task `id` after its
  // front (what the edit prompt holds), whose front takes its share of the line.
  size_t TypedTextRoom(Side side, std::optional<int64_t> id = std::nullopt) const;

  // Adds the task the user typed to the main list, and from the day side also a copy of it
  // to the day list (as CopyToDay). The text is read like a line of the file and written as
  // typed. A blank text adds nothing and gives -1; a task equal in every field to one on the
  // main list adds nothing there and that task stands in for it. Text that would not read
  // back as the task (too long, a comment) is refused. Gives the ID on the given side.
  tasks::Result<int64_t> AddTask(Side side, std::string_view typed);
  // Moves the completed tasks of the main list to the done file (DonePath), their lines
  // byte for byte with their line ends, in list order; the comment and blank lines above
  // them stay in todo.txt. The day list keeps its completed tasks: it is that day's record.
  // Under the folder's lock, another program's version of todo.txt is merged in first, so
  // that the tasks moved are the completed ones of what is on disk. The done file is
  // appended and synced before todo.txt is replaced: a crash in between leaves a task in
  // both files, never in neither. A done file that is not a regular file or cannot be
  // written, and a lock that another program holds, move nothing (a notice says why); so
  // does a list without completed tasks ("nothing to archive"). One undo takes it back:
  // the tasks return to their places and the done file loses exactly the bytes added, if
  // nothing was added after them since (else the undo is refused).
  tasks::Status Archive();
  // Where Archive moves completed tasks to (see getDonePath), from the start-up.
  const std::string& DonePath() const { return donePath_; }

  // Puts a copy of the main-list task on the day list, with all its fields (its line is the
  // main task's line), linked to it for the rest of the run, and writes the day list. A task
  // that has a twin on the day list already adds nothing and gives the twin's ID.
  tasks::Result<int64_t> CopyToDay(int64_t mainID);
  // Removes the task, relinks and writes its list. A main-list task takes its day-list twin
  // along (the day list is written after the main list); a day-list task's twin stays.
  // "task not found" when no task has the ID.
  tasks::Status RemoveTask(Side side, int64_t id);
  // Exchanges the tasks at two positions (from 0) of the list, relinks and writes it; the
  // selection goes with the task that was at the second position. Positions outside the
  // list change nothing and fail.
  tasks::Status Swap(Side side, size_t first, size_t second);
  // Applies one command's change to a task and to its twin, each in its own line's words
  // (see tasks::ApplyChange, tasks::ChangeForTwin): the twin takes the fields the change
  // names and keeps its others. Writes each list whose task changed, the task's own
  // list first; nothing is written when nothing changed. A change that would not read back
  // changes neither task. A completion without a date is dated today (Now). Links stay.
  // Completing a main task that has a rec: tag (from either pane: from the day pane its
  // main twin is completed) adds its next instance right after it on the main list (see
  // tasks::NextInstanceLine), in the same command: one undo takes back both.
  tasks::Status ChangeTask(Side side, int64_t id, const tasks::TaskChange& change);

  // Takes back the last command that changed a list, or makes again the last one taken
  // back, as a command of its own: its edits are made backwards (forwards) on the lists as
  // they are now, and the save merges with what other programs wrote meanwhile. An edit
  // whose task another program has changed since cannot be taken back: then nothing is, and
  // a notice says so. The selection goes to the task it acted on. A new command drops what
  // could still be redone. Gives whether anything was undone or redone.
  bool Undo();
  bool Redo();

  // Looks whether another program changed a list file since the store last read or wrote
  // it, and merges such a version into the list in memory: tasks keep their IDs, a main
  // task's change reaches its twin, and a list that then holds something the file lacks is
  // written. Both files are looked at under the todo folder's lock (when another program
  // holds it, nothing is looked at now). Before anything is taken, `mayTake` is asked, and
  // when it says no the lists stay as they are: the version is read again at the next
  // look. A file that has gone missing is waited for, not taken as emptied. Gives true when
  // a list took another program's version.
  bool CheckForChanges(const std::function<bool()>& mayTake = {});

  // Whether a change waits to be saved (another program held the lock).
  bool HasUnsaved() const { return day_.unsaved || main_.unsaved; }
  bool HasUnsaved(Side side) const { return record(side).unsaved; }
  // Tries again to save what waits, waiting at most `wait` for the lock; gives whether
  // nothing waits any more.
  bool SaveWaiting(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  // Moves where a list is saved from now on (tests make saves fail with it).
  void SetPath(Side side, std::string path) { record(side).file.SetPath(std::move(path)); }

  // Whether AddTask gives a task typed without a creation date today's (todo.sh's
  // TODOTXT_DATE_ON_ADD); set once at start-up.
  bool DateOnAdd = false;

  // Told what each command did, once it is over.
  std::function<void(const StoreChange&)> OnChange;
  // The clock that dates completions and conflict copies; tests set their own.
  Clock Now = std::chrono::system_clock::now;

 private:
  // One list: its file, its tasks, the links of its tasks to their twins, and the next ID
  // to hand out (never one handed out before, so that an ID names one task for the run).
  struct ListRecord {
    SharedListFile file;
    tasks::TodoTaskList tasks;
    LinkMap twins;
    int64_t nextID = 1;
    bool unsaved = false;  // changed since its file was last written or read
    // In the command under way: unsaved when it began; written by it; given another
    // program's change of a main task (carried to the twin), which is not taken back.
    bool unsavedBefore = false;
    bool savedByCommand = false;
    bool carried = false;
  };

  // Tasks taken out of a list in one pass (an archive of a large list removes thousands):
  // each with the record that stays before it (as it is after the edit; null: the first),
  // to find its place again. A task that took over the comments above a removed one is
  // replaced; those that would have ended the file change the Trailer.
  struct ManyErased {
    struct Removed {
      tasks::TodoTaskPtr task;
      tasks::TodoTaskPtr after;
      size_t index = 0;  // its position before the edit, for when that record has gone
    };
    std::vector<Removed> removed;                                             // in list order
    std::vector<std::pair<tasks::TodoTaskPtr, tasks::TodoTaskPtr>> replaced;  // before, after
  };
  // Lines added to the done file. A redo appends the lines again, and what it added is
  // what the next undo takes back.
  struct DoneRecord {
    std::string path;
    std::string lines;
    tasks::LineEnd lineEnd = tasks::LineEnd::Lf;
    tasks::DoneAppend added;
  };

  // One edit of a list, as it was made: enough to make it again or to take it back. Tasks
  // are named by their records, so that an edit finds its task wherever other edits and
  // other programs' changes have put it, and finds it changed when it was.
  struct ListEdit {
    enum class Kind { Insert, Erase, Swap, SetTask, SetTrailer, Link, EraseMany, DoneAppend };
    Kind kind = Kind::Insert;
    Side side = Side::Main;
    tasks::TodoTaskPtr record;  // Insert, Erase: the task; SetTask: before; Swap: the first
    // SetTask: after; Swap: the second; Insert, Erase: the task before it (null: the first).
    tasks::TodoTaskPtr other;
    size_t index = 0;           // Insert, Erase: its position, for when the task before it has gone
    std::string trailerBefore;  // SetTrailer
    std::string trailerAfter;
    int64_t dayID = 0;  // Link: the day task copied, and the main task it was copied from
    std::optional<int64_t> linkBefore;
    std::optional<int64_t> linkAfter;
    std::shared_ptr<const ManyErased> many;  // EraseMany
    std::shared_ptr<DoneRecord> done;        // DoneAppend
  };

  // A command that changed a list, for undo and redo: what it was, the task it acted on,
  // and its edits in the order they were made.
  struct HistoryEntry {
    std::string what;  // "delete 'buy milk'"
    std::optional<TaskRef> task;
    std::vector<ListEdit> edits;
    tasks::Date dayDate;  // the day list its day edits were made on
  };

  // A command under way: the outermost one tells OnChange what all of it did when it ends,
  // puts its edits in the history when it said what it was (see describe) and changed
  // something, and lets go of the folder's lock.
  class Command {
   public:
    explicit Command(Todos& todos) : todos_(todos) {
      if (todos_.commandDepth_++ == 0) todos_.beginCommand();
    }
    ~Command() {
      if (--todos_.commandDepth_ == 0) todos_.endCommand();
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

   private:
    Todos& todos_;
  };

  ListRecord& record(Side side) { return side == Side::Day ? day_ : main_; }
  const ListRecord& record(Side side) const { return side == Side::Day ? day_ : main_; }

  // The list edits every change goes through, so that each can be undone.
  void insertTask(Side side, size_t index, tasks::TodoTaskPtr task);
  void eraseTask(Side side, size_t index);
  void swapTasks(Side side, size_t first, size_t second);
  void setTask(Side side, size_t index, tasks::TodoTaskPtr task);
  void setTrailer(Side side, std::string trailer);
  void setLink(int64_t dayID, std::optional<int64_t> mainID);
  // Removes the tasks at these positions (ascending) in one pass, as removeTask each.
  void removeTasks(Side side, const std::vector<size_t>& indexes);
  void doneAppended(std::shared_ptr<DoneRecord> done);
  // Holds the folder's lock for the command, waiting a moment for another holder.
  tasks::Status holdLock();
  // Merges what other programs wrote to the list files since (the lock is held).
  bool takeOtherVersions(const std::function<bool()>& mayTake);
  // Removes the task at the index; the comment and blank lines before it stay in the file,
  // before the task that followed it or at the end.
  void removeTask(Side side, size_t index);
  void journal(ListEdit edit);
  // Names the command under way for the history ("delete 'buy milk'") and the task it acts on.
  void describe(std::string what, TaskRef task);
  // Makes the edit (forward) or takes it back; false, and nothing done, when the lists no
  // longer hold what it needs.
  bool apply(const ListEdit& edit, bool forward);
  bool replay(bool undo);
  bool applyMany(const ListEdit& edit, bool forward);

  tasks::Result<int64_t> addToMain(std::string_view typed);
  tasks::Result<int64_t> copyToDay(int64_t mainID);
  // The next instance of a recurring main task that is being completed, with a new ID; null
  // when it does not recur.
  tasks::TodoTaskPtr nextInstance(const tasks::TodoTask& task);
  // Links each day-list task to its twin.
  void rebuildLinks();
  // Writes the lists changed so far, `first` first; a main list that takes another
  // program's change of a task with a twin changes the day list too, which is then written.
  // Gives the first failure.
  tasks::Status saveChanged(Side first);
  tasks::Status saveList(Side side);
  // Takes back the edits of the command under way, whose save failed, and writes again the
  // lists it had written; then tells what failed.
  void takeBack();
  // The outermost command begins and ends.
  void beginCommand();
  void endCommand();
  // Finishes the saves of these lists that a crash or a kill cut short, and settles what
  // they left in their folders (start-up, before the lists are read).
  void settleLeftovers(const std::vector<std::string>& lists);
  // Takes in another program's version of the day list (in a save of the main list).
  void takeDayList();
  // Another program's changes of main tasks, carried to their day twins.
  void carryToTwins(const std::vector<std::pair<tasks::TodoTaskPtr, tasks::TodoTaskPtr>>& changed);
  void report(StoreEvent::Kind kind, Side side, std::string message);
  void report(std::vector<StoreEvent> events);
  // Tells the screen why a command was not carried out, and gives the reason back.
  tasks::Status refuse(Side side, tasks::Status why);
  void changed(Side side) { (side == Side::Day ? pending_.dayList : pending_.mainList) = true; }

  std::string todoDir_;
  tasks::Date dayDate_;
  // The day lists shown before in the run, kept as they were left, with their copies' links.
  struct ShownDay {
    ListRecord list;
    LinkMap copiedFrom;
  };
  std::map<tasks::Date, ShownDay> shownDays_;
  // The first ID a day list read later may hand out: none of them is given twice in a run.
  int64_t dayIDsFrom_ = 1;
  std::string lockDir_;  // the todo folder, whose lock every save and look takes
  std::string donePath_;
  ListRecord day_;
  ListRecord main_;
  // Day-list ID -> the main-list ID of the task it was copied from: such a pair stays linked
  // whatever other tasks share its description (see LinkTwins).
  LinkMap copiedFrom_;
  StoreChange pending_;  // what the command under way did so far
  std::vector<StoreEvent> unshown_;
  int commandDepth_ = 0;
  // Why a save of the command under way failed: it is then taken back.
  std::optional<std::pair<Side, std::string>> saveFailure_;
  // The edits the command under way made, each with whether it was made forward (undo
  // makes them backward), to take it back.
  std::vector<std::pair<ListEdit, bool>> applied_;
  std::optional<tasks::SaveLock> lock_;  // held from the command's first save to its end
  // The signals that end the program wait while a command runs: a hang-up never cuts a
  // save, or a command's two saves, in two (SIGKILL can: see settleLeftovers).
  std::unique_ptr<tasks::EndingSignalsHeld> signalsHeld_;
  std::optional<HistoryEntry> recording_;  // the edits of the command under way
  std::vector<HistoryEntry> undoable_;     // oldest first
  std::vector<HistoryEntry> redoable_;     // the last undone last
};

}  // namespace tovik
