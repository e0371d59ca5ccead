#pragma once

#include <string>

namespace tovik {

// Which of the two lists: the day list shown (see Todos::DayDate), or the main list
// "todo.txt".
enum class Side { Day, Main };

constexpr Side Other(Side side) {
  return side == Side::Day ? Side::Main : Side::Day;
}

// What happened to a list file, for the user.
struct StoreEvent {
  enum class Kind {
    Saved,         // a list was written
    SaveFailed,    // a list could not be written; the change stays in memory
    Conflict,      // a task both changed: ours stays, another program's version was kept aside
    Reloaded,      // another program's change was merged in
    ReloadFailed,  // another program's version does not read; nothing is written over it
    Refused,       // a command was not carried out: what it would write could not be read back
    Notice,        // what undo and redo did, or why they could not
    SaveWaits,     // another program holds the lock: the change is saved once it lets go
  };
  Kind kind;
  Side side;
  std::string message;  // for the user; names the file
};

}  // namespace tovik
