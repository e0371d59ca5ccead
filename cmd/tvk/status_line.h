#pragma once

#include <string>
#include <vector>

#include "tovik/todos.h"

namespace tvk {

// The one line over the main pane's bottom border that tells the user what happened to the
// files: save errors, conflict copies, reloads. It keeps the rules of how long each message
// stays; the screen only draws Text().
//
// - A notice (a conflict copy kept, another program's change merged) and a refused
//   command's reason stay until the next key.
// - A save error stays until both a key and a successful save of that list have come after
//   it: the user must have seen it, and the change must be on disk. (A command whose save
//   failed is taken back: that is a refusal, which ends with the next key.)
// - A save that waits for another program's lock is said until the list is saved.
// - A list that does not read after another program's change shows its error until it reads
//   again.
class StatusLine {
 public:
  void OnStoreEvent(const tovik::StoreEvent& event);
  void OnKey();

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
  };
  std::vector<Message> messages_;  // oldest first
};

}  // namespace tvk
