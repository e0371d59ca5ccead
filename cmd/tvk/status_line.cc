#include "cmd/tvk/status_line.h"

#include <algorithm>

namespace tvk {

using Kind = tovik::StoreEvent::Kind;

void StatusLine::OnStoreEvent(const tovik::StoreEvent& event) {
  auto sameList = [&](const Message& m) { return m.side == event.side; };
  switch (event.kind) {
    case Kind::Saved:
      for (Message& m : messages_) {
        if (m.kind == Kind::SaveFailed && sameList(m)) m.savedSince = true;
      }
      std::erase_if(messages_, [](const Message& m) {
        return m.kind == Kind::SaveFailed && m.keySince && m.savedSince;
      });
      return;
    case Kind::Reloaded:
      // A reload happens only when no change of ours is waiting for the disk, so the list's
      // save errors are over too.
      std::erase_if(messages_, [&](const Message& m) {
        return (m.kind == Kind::ReloadFailed || m.kind == Kind::SaveFailed) && sameList(m);
      });
      break;
    case Kind::ReloadFailed:
      // The newest reason replaces an older one for the same file.
      std::erase_if(messages_,
                    [&](const Message& m) { return m.kind == Kind::ReloadFailed && sameList(m); });
      break;
    case Kind::SaveFailed:
      std::erase_if(messages_,
                    [&](const Message& m) { return m.kind == Kind::SaveFailed && sameList(m); });
      break;
    case Kind::Conflict:
    case Kind::Refused:
      break;
    case Kind::Notice:
      // One notice of this kind at a time: the newest says what is so now.
      std::erase_if(messages_, [](const Message& m) { return m.kind == Kind::Notice; });
      break;
  }
  messages_.push_back(Message{event.kind, event.side, event.message, false, false, {}});
}

void StatusLine::OnKey() {
  std::erase_if(messages_, [](const Message& m) {
    return m.kind == Kind::Conflict || m.kind == Kind::Reloaded || m.kind == Kind::Refused ||
           m.kind == Kind::Notice || (m.kind == Kind::SaveFailed && m.savedSince);
  });
  for (Message& m : messages_) m.keySince = true;
}

void StatusLine::OnKeyNotRun(const std::string& key) {
  auto reload = std::find_if(messages_.rbegin(), messages_.rend(),
                             [](const Message& m) { return m.kind == Kind::Reloaded; });
  if (reload == messages_.rend()) {
    messages_.push_back(
        Message{Kind::Reloaded, tovik::Side::Main, "the lists were read again", false, false, {}});
    reload = messages_.rbegin();
  }
  reload->notRun.push_back(key);
}

std::string StatusLine::Text() const {
  if (messages_.empty()) return "";
  const Message& newest = messages_.back();
  if (newest.notRun.empty()) return newest.text;
  std::string text = newest.text + "; not run:";
  for (const std::string& key : newest.notRun) text += " " + key;
  return text;
}

bool StatusLine::IsError() const {
  return !messages_.empty() &&
         (messages_.back().kind == Kind::SaveFailed ||
          messages_.back().kind == Kind::ReloadFailed || messages_.back().kind == Kind::Refused);
}

}  // namespace tvk
