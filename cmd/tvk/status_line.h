#pragma once

#include <string>
#include <vector>

#include "tovik/todos.h"

namespace tvk {

// The one line over the main pane's bottom border that tells the user what happened to the
// files: save errors, conflict copies, reloads. It keeps the rules of how long each message
// stays; the screen only draws Text().
//
// - A notice (a conflict copy kept, a list reloaded) and a refused command's reason stay
//   until the next key that runs.
//   The keys that were not run because a list was read again under them are named in the
//   reload's notice.
// - A save error stays until both a key and a successful save of that list have come after
//   it: the user must have seen it, and the change must be on disk.
// - A list that does not read after another program's change shows its error until it reads
//   again.
class StatusLine {
 public:
  void OnStoreEvent(const tovik::StoreEvent& event);
  void OnKey();
  // A key was not run: it was typed on a screen that no longer showed the lists.
  void OnKeyNotRun(const std::string& key);

  // The newest message still shown, or empty.
  std::string Text() const;
  bool IsError() const;

 private:
  struct Message {
    tovik::StoreEvent::Kind kind;
    tovik::Side side;
    std::string text;
    bool keySince = false;
    bool savedSince = false;
    std::vector<std::string> notRun;  // keys, for a reload's notice
  };
  std::vector<Message> messages_;  // oldest first
};

}  // namespace tvk
