/*
 * Keeps the messages about the list files, oldest first: store events add and remove them, and
 * keys remove them or mark them as seen. An event may first drop older messages that it settles or
 * replaces, and is then appended; a successful save adds none. Only the last entry is shown, so an
 * older message comes back once the newer ones are gone.
 */
#include "cmd/tvk/status_line.h"

#include <algorithm>

namespace tvk {

using Kind = tovik::StoreEvent::Kind;

void StatusLine::OnStoreEvent(const tovik::StoreEvent& event) {
  auto sameList = [&](const Message& m) { return m.side == event.side; };
  switch (event.kind) {
    case Kind::Saved:
      for (Message& m : messages_) {
        // A failure that no key has followed yet is only marked here, and the next OnKey() removes
        // it.
        if (m.kind == Kind::SaveFailed && sameList(m)) m.savedSince = true;
      }
      std::erase_if(messages_, [&](const Message& m) {
        // Needs no check of the list, since savedSince is set only by a save of the message's own
        // list.
        return (m.kind == Kind::SaveFailed && m.keySince && m.savedSince) ||
               (m.kind == Kind::SaveWaits && sameList(m));
      });
      return;
    case Kind::SaveWaits:
      std::erase_if(messages_,
                    [&](const Message& m) { return m.kind == Kind::SaveWaits && sameList(m); });
      break;
    case Kind::Reloaded:
      // The version that did not read has been replaced by one that does.
      std::erase_if(messages_,
                    [&](const Message& m) { return m.kind == Kind::ReloadFailed && sameList(m); });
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
    // These replace nothing: several can pile up until one key clears them all.
    case Kind::Conflict:
    case Kind::Refused:
      break;
    case Kind::Notice:
      // One notice of this kind at a time: the newest says what is so now.
      std::erase_if(messages_, [](const Message& m) { return m.kind == Kind::Notice; });
      break;
  }
  // Both marks start unset, so a key or save from before a repeated failure does not count for it.
  messages_.push_back(Message{event.kind, event.side, event.message, false, false});
}

void StatusLine::OnKey() {
  std::erase_if(messages_, [](const Message& m) {
    return m.kind == Kind::Conflict || m.kind == Kind::Reloaded || m.kind == Kind::Refused ||
           m.kind == Kind::Notice || (m.kind == Kind::SaveFailed && m.savedSince);
  });
  for (Message& m : messages_) m.keySince = true;
}

std::string StatusLine::Text() const {
  return messages_.empty() ? "" : messages_.back().text;
}

bool StatusLine::IsError() const {
  return !messages_.empty() &&
         (messages_.back().kind == Kind::SaveFailed ||
          messages_.back().kind == Kind::ReloadFailed || messages_.back().kind == Kind::Refused);
}

}  // namespace tvk
