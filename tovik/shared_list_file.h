#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tasks/file_snapshot.h"
#include "tasks/list_file.h"
#include "tasks/result.h"
#include "tasks/task_list.h"
#include "tasks/task_list_merge.h"
#include "tovik/store_event.h"

namespace tovik {

// One list file that other programs write too (a sync tool, an editor, a phone, a second
// tvk): reading it, watching it, saving it and merging another program's version into the
// list, and keeping a version aside when a task was changed on both sides. It keeps the
// version it last read or wrote (the base): a save or a look that finds another version on
// disk merges three ways, so that what each side changed is kept. It tells what happened as
// StoreEvents; the list itself belongs to the caller, which hands it in.
class SharedListFile {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  SharedListFile() = default;
  // The file as read at start-up (a missing file: an empty list and a snapshot that does not
  // exist): that version is the base.
  SharedListFile(Side side, const tasks::ListFile& read);

  const std::string& path() const { return path_; }
  // Why another program's version does not read (saves are refused until it is mended);
  // empty when it reads.
  const std::string& broken() const { return broken_; }
  // Moves where the list is saved from now on (tests make saves fail with it).
  void SetPath(std::string path) { path_ = std::move(path); }

  // What a save or a look did.
  struct Outcome {
    // Another program's version was merged in: the caller's list is the merged version.
    std::optional<tasks::TaskListMerge> merged;
    bool written = false;
    std::vector<StoreEvent> events;
    tasks::Status status;  // why the list is not on disk
  };

  // Writes the list. When the file moved on since the base, the version on disk is merged
  // into `list` first, and written only when the merge added something of ours; a task
  // changed on both sides keeps ours and theirs goes to a conflict copy. The caller holds
  // the folder's save lock. On failure the file is unchanged (the list may hold a merge).
  // `nextID` numbers tasks new to the list; `now` dates conflict copies.
  Outcome Save(tasks::TodoTaskList& list, int64_t& nextID, const Clock& now);

  // Another program's version found by a look, merged with the list but not yet taken.
  struct Reload {
    tasks::TaskListMerge merge;
    std::string content;  // the version's bytes, for a conflict copy
    tasks::FileSnapshot snapshot;
  };
  // Looks whether another program changed the file, and merges its version with `list`
  // (which is left as it is). A version that does not read is told once, and saves are
  // refused until it is mended. A file that has gone is waited for, not taken as emptied.
  std::optional<Reload> Look(const tasks::TodoTaskList& list, int64_t& nextID,
                             std::vector<StoreEvent>& events);
  // Takes the merged version of a Look as the list's, when nothing changed the list since.
  // Gives whether the merge holds something of ours that the file lacks (a save is due).
  bool Take(Reload&& reload, tasks::TodoTaskList& list, const Clock& now,
            std::vector<StoreEvent>& events);

 private:
  // A version that both sides changed: theirs is kept beside the file.
  void KeepTheirs(const tasks::TaskListMerge& merge, std::string_view content, uint64_t hash,
                  const Clock& now, std::vector<StoreEvent>& events);
  std::string Name() const;

  Side side_ = Side::Main;
  std::string path_;
  tasks::TodoTaskList base_;     // the version last read or written, as tasks
  tasks::FileSnapshot baseFile_;  // the same version on disk
  std::string broken_;            // why another program's version does not read
  tasks::FileSnapshot brokenAt_;  // which version that was
  uint64_t keptHash_ = 0;         // the content hash of the last version kept as a copy
};

// What another program's change did to a list, for a notice: "1 task added, 2 changed".
std::string MergeSummary(const tasks::TaskListMerge& merge);

}  // namespace tovik
