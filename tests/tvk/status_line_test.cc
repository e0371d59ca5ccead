/*
 * Feeds hand-built store events and key presses to a StatusLine and checks which message it shows.
 * No store, file or screen takes part, so the order of the calls is the whole input. A notice ends
 * at the next key, a save error needs both a key and a save of the same list, and a read error
 * lasts until its list is reloaded. The later tests overlap these lifetimes to fix which message
 * is on top and which one comes back.
 */
#include "cmd/tvk/status_line.h"

#include <gtest/gtest.h>

namespace tvk {
namespace {

using Kind = tovik::StoreEvent::Kind;

tovik::StoreEvent Event(Kind kind, bool main, std::string text = "") {
  return tovik::StoreEvent{kind, main ? tovik::Side::Main : tovik::Side::Day, std::move(text)};
}

TEST(StatusLineTest, ANoticeStaysUntilTheNextKey) {
  for (Kind kind : {Kind::Conflict, Kind::Reloaded}) {
    StatusLine line;
    line.OnStoreEvent(Event(kind, true, "note"));
    EXPECT_EQ(line.Text(), "note");
    EXPECT_FALSE(line.IsError());
    line.OnKey();
    EXPECT_EQ(line.Text(), "");
  }
}

TEST(StatusLineTest, ASaveErrorNeedsBothAKeyAndASaveOfThatList) {
  // Key first, then the save.
  StatusLine line;
  line.OnStoreEvent(Event(Kind::SaveFailed, true, "not saved: disk full"));
  EXPECT_TRUE(line.IsError());
  line.OnKey();
  EXPECT_EQ(line.Text(), "not saved: disk full");
  line.OnStoreEvent(Event(Kind::Saved, false));  // the other list does not count
  EXPECT_EQ(line.Text(), "not saved: disk full");
  line.OnStoreEvent(Event(Kind::Saved, true));
  EXPECT_EQ(line.Text(), "");

  // The save first, then the key.
  line.OnStoreEvent(Event(Kind::SaveFailed, false, "not saved: x"));
  // The save alone does not clear the error: a failure put right before any key was pressed still
  // shows.
  line.OnStoreEvent(Event(Kind::Saved, false));
  EXPECT_EQ(line.Text(), "not saved: x");
  line.OnKey();
  EXPECT_EQ(line.Text(), "");
}

TEST(StatusLineTest, AFileThatDoesNotReadShowsUntilItReadsAgain) {
  StatusLine line;
  line.OnStoreEvent(Event(Kind::ReloadFailed, true, "todo.txt:3: bad"));
  line.OnKey();
  line.OnKey();
  line.OnStoreEvent(Event(Kind::Saved, false));
  EXPECT_EQ(line.Text(), "todo.txt:3: bad");
  EXPECT_TRUE(line.IsError());
  // A second failure of the same list replaces the first text.
  line.OnStoreEvent(Event(Kind::ReloadFailed, true, "todo.txt:4: worse"));
  EXPECT_EQ(line.Text(), "todo.txt:4: worse");
  line.OnStoreEvent(Event(Kind::Reloaded, true, "reloaded"));
  EXPECT_EQ(line.Text(), "reloaded");
  line.OnKey();
  EXPECT_EQ(line.Text(), "");
}

TEST(StatusLineTest, AMendedVersionEndsTheReadErrorAndTheSaveOfWhatWaitedEndsTheSaveError) {
  // A save refused over a broken version, then the mended version merged with what waited
  // in memory and written.
  StatusLine line;
  line.OnStoreEvent(Event(Kind::ReloadFailed, true, "todo.txt:3: bad"));
  line.OnStoreEvent(Event(Kind::SaveFailed, true, "not saved: mend it first"));
  line.OnStoreEvent(Event(Kind::SaveFailed, false, "not saved: day list"));
  line.OnKey();
  // This ends the read error only; both save errors still stand beneath the notice.
  line.OnStoreEvent(Event(Kind::Reloaded, true, "todo.txt changed by another program"));
  EXPECT_EQ(line.Text(), "todo.txt changed by another program");
  line.OnStoreEvent(Event(Kind::Saved, true, "todo.txt"));
  line.OnKey();
  // The main list's error has had its key and its save; the day list's has had keys but no save,
  // so it remains.
  EXPECT_EQ(line.Text(), "not saved: day list");
}

TEST(StatusLineTest, AnOlderErrorShowsAgainWhenANewerNoticeEnds) {
  StatusLine line;
  line.OnStoreEvent(Event(Kind::ReloadFailed, false, "day list broken"));
  line.OnStoreEvent(Event(Kind::Conflict, true, "copy kept"));
  EXPECT_EQ(line.Text(), "copy kept");
  line.OnKey();
  EXPECT_EQ(line.Text(), "day list broken");
}

}  // namespace
}  // namespace tvk
