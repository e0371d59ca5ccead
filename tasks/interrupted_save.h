#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tasks/content_write.h"
#include "tasks/file_ops.h"
#include "tasks/file_replace.h"
#include "tasks/result.h"

namespace tasks {

// Saves that write over the list itself, and finishing one that a crash or a kill cut short.
//
// A list is written in place where renaming a new file over it would change which file the
// name stands for (it has a second hard link) or hand it to another owner. Before a byte of
// it is written, the whole new content goes to a redo file beside it, ".<name>.tvk-redo":
// written under a temporary name (see kSaveTempMarker), closed by a record of its size and
// hash and of the list it is for, synced, and renamed, so that the name only ever stands for
// a complete one. Then the list is written, cut to length and synced, and the redo file
// removed. A kill in between leaves the list torn and the redo file to finish it with.

// The redo file of the list at `target` (its links followed): "<dir>/.<name>.tvk-redo".
std::string RedoFilePath(const std::string& target);

// The content a redo file carries: its bytes before the closing record, when the record is
// whole and its size and hash are those bytes'; nothing for anything else (one cut short
// while it was written, a file that is no redo file).
std::optional<std::string_view> RedoContent(std::string_view file);

// ReplaceFile's way for a file it must not rename over: the content written over the
// regular file at `target`, errors naming `shownPath`. Where the folder takes no new file,
// there is no redo file, and a crash or a kill during the write leaves the file torn. A
// failure before a byte of the list was written leaves it as it was; a failure after leaves
// it torn and the redo file in place, for the next start to finish.
Result<Replacement> WriteInPlace(const std::string& shownPath, const std::string& target,
                                 const ContentSource& content,
                                 const FileOps& ops = SystemFileOps());

struct InterruptedSave {
  // The list was written whole with the content of a save that was cut short.
  bool finished = false;
  // Where that content was kept instead, when the list is no longer what the save left (see
  // FinishInterruptedSave); or where a redo file that cannot be read as one was kept.
  std::string keptAs;
};

// Finishes an in-place save of the list at `path` (links followed) that a crash or a kill
// cut short, when its complete redo file is there: the list is written with the redo file's
// content the way the save writes it, synced, and the redo file removed. A list already
// holding that content only loses the redo file.
//
// It is finished only where the list is still the file the save wrote into and no other
// program has written it since, as far as can be told: its size is the one it had before the
// save, or beyond that, what it holds is the start of the new content. Otherwise (the list
// was replaced or removed meanwhile) the list is left as it is and the save's content is
// kept as a conflict copy, "<list>.conflict-YYYYMMDD-HHMMSS" from `now`. A redo file that a
// save under way holds is left alone, and so is everything while the lock of the todo
// folder `lockDir` (see SaveLock) is held.
//
// Meant for start-up, before the list is read and before SettleStaleTempFiles runs in its
// folder.
Result<InterruptedSave> FinishInterruptedSave(const std::string& path, const std::string& lockDir,
                                              std::chrono::system_clock::time_point now,
                                              const FileOps& ops = SystemFileOps());

}  // namespace tasks
