#include "tovik/shared_list_file.h"

#include <ctime>
#include <utility>

#include "tasks/file_replace.h"
#include "tasks/kept_copy.h"
#include "tasks/path_names.h"
#include "tasks/quote_bytes.h"

namespace tovik {
namespace {

// "todo.txt.conflict-YYYYMMDD-HHMMSS" beside the list, in local time; a number follows when
// two conflicts fall in one second (see tasks::KeepCopy).
std::string ConflictCopyPath(const std::string& path, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".conflict-" + stamp;
}

}  // namespace

std::string MergeSummary(const tasks::TaskListMerge& merge) {
  // "1 task added, 2 changed": the noun once, after the first count.
  std::string summary;
  for (auto [n, what] : {std::pair{merge.added.size(), "added"},
                         std::pair{merge.changed.size(), "changed"},
                         std::pair{merge.removed.size(), "removed"}}) {
    if (n == 0) continue;
    if (summary.empty()) {
      summary = std::to_string(n) + (n == 1 ? " task " : " tasks ") + what;
    } else {
      summary += ", " + std::to_string(n) + " " + what;
    }
  }
  return summary;
}

SharedListFile::SharedListFile(Side side, const tasks::ListFile& read)
    : side_(side), path_(read.path), base_(read.list), baseFile_(read.snapshot) {}

std::string SharedListFile::Name() const {
  return tasks::EscapeControls(tasks::BaseName(path_));
}

void SharedListFile::KeepTheirs(const tasks::TaskListMerge& merge, std::string_view content,
                                uint64_t hash, const Clock& now, std::vector<StoreEvent>& events) {
  // A version kept once is not kept again (a save that failed merges it once more).
  if (merge.conflicts.empty() || hash == keptHash_) return;
  std::string tasks = "'" + tasks::EscapeControls(merge.conflicts.front()->Todo) + "'";
  if (merge.conflicts.size() > 1) {
    tasks += " and " + std::to_string(merge.conflicts.size() - 1) + " more";
  }
  auto kept = tasks::KeepCopy(ConflictCopyPath(path_, now()), content);
  if (!kept) {
    events.push_back({StoreEvent::Kind::SaveFailed, side_,
                      tasks + " changed here and by another program; could not keep theirs: " +
                          kept.error().message});
    return;
  }
  keptHash_ = hash;
  events.push_back({StoreEvent::Kind::Conflict, side_,
                    tasks + " changed here and by another program; theirs is kept as " +
                        tasks::EscapeControls(tasks::BaseName(*kept))});
}

SharedListFile::Outcome SharedListFile::Save(tasks::TodoTaskList& list, int64_t& nextID,
                                             const Clock& now) {
  Outcome out;
  auto fail = [&](std::string message) {
    out.status = tasks::Error{std::move(message)};
    return std::move(out);
  };
  if (path_.empty()) {
    return fail(side_ == Side::Main ? "main list has no file to write to"
                                    : "day list has no file to write to");
  }
  // Another program's version that does not read is not written over: the user sees its
  // error and mends it first.
  if (!broken_.empty()) return fail("mend it first: " + broken_);

  tasks::FileSnapshot seen = baseFile_;
  auto current = tasks::StatFile(path_);
  if (!current) return fail(current.error().message);
  if (current->exists && !current->SameStatus(baseFile_)) {
    std::string onDisk;
    auto read = tasks::ReadFileSnapshot(path_, onDisk);
    if (!read) return fail(read.error().message);
    if (read->exists && (!baseFile_.exists || read->hash != baseFile_.hash)) {
      // What is merged is written at once: theirs is not wanted as tasks. Should the write
      // fail, the base stays, and the next save merges the same version again.
      auto merge = tasks::MergeTaskLists(base_, list, onDisk, path_, nextID, false);
      if (!merge) {
        broken_ = merge.error().message;
        brokenAt_ = *read;
        out.events.push_back(
            {StoreEvent::Kind::ReloadFailed, side_, "not reloaded: " + broken_});
        return fail("mend it first: " + broken_);
      }
      list = tasks::MergedList(*merge, std::move(list));
      const std::string summary = MergeSummary(*merge);
      out.events.push_back({StoreEvent::Kind::Reloaded, side_,
                            Name() + " changed by another program" +
                                (summary.empty() ? "" : ": " + summary) + "; merged"});
      KeepTheirs(*merge, onDisk, read->hash, now, out.events);
      const bool nothingOfOurs = merge->sameAsTheirs;
      out.merged = std::move(merge).value();
      if (nothingOfOurs) {
        // The file holds all of it already.
        base_ = list;
        baseFile_ = *read;
        return out;
      }
    } else if (read->exists) {
      // The same bytes under a new status (a touch, a copy): nothing to merge.
      baseFile_ = *read;
    }
    seen = *read;
  }

  // Another program may still rename its version into place while this one is written:
  // the replacement then finds it in the place of the version seen, and keeps it.
  tasks::ReplaceOptions options{.seen = seen, .keepAs = ConflictCopyPath(path_, now())};
  auto written = tasks::ReplaceTaskList(list, path_, options);
  if (!written) return fail(written.error().message);
  if (!written->keptAs.empty()) {
    out.events.push_back({StoreEvent::Kind::Conflict, side_,
                          Name() + " was changed by another program while it was saved; its "
                                   "version is kept as " +
                              tasks::EscapeControls(tasks::BaseName(written->keptAs))});
  }
  // Our own version, as written: a look at the path could already find the next writer's.
  base_ = list;
  baseFile_ = written->written;
  out.written = true;
  out.events.push_back({StoreEvent::Kind::Saved, side_, tasks::EscapeControls(path_)});
  return out;
}

std::optional<SharedListFile::Reload> SharedListFile::Look(const tasks::TodoTaskList& list,
                                                           int64_t& nextID,
                                                           std::vector<StoreEvent>& events) {
  if (path_.empty()) return std::nullopt;
  auto current = tasks::StatFile(path_);
  // A file that cannot be looked at, or that has gone (a sync tool replacing it), is waited
  // for: the list in memory stays as it is.
  if (!current || !current->exists) return std::nullopt;
  if (current->SameStatus(baseFile_)) return std::nullopt;
  if (!broken_.empty() && current->SameStatus(brokenAt_)) return std::nullopt;

  Reload reload;
  auto read = tasks::ReadFileSnapshot(path_, reload.content);
  if (!read) {
    // Not read (a pipe in the list's place): told once, and not written over.
    broken_ = read.error().message;
    brokenAt_ = *current;
    events.push_back({StoreEvent::Kind::ReloadFailed, side_, "not reloaded: " + broken_});
    return std::nullopt;
  }
  if (!read->exists) return std::nullopt;
  if (baseFile_.exists && read->hash == baseFile_.hash) {
    baseFile_ = *read;
    if (!broken_.empty()) {
      broken_.clear();
      brokenAt_ = {};
      events.push_back({StoreEvent::Kind::Reloaded, side_, Name() + " reads again"});
    }
    return std::nullopt;
  }
  auto merge = tasks::MergeTaskLists(base_, list, reload.content, path_, nextID);
  if (!merge) {
    broken_ = merge.error().message;
    brokenAt_ = *read;
    events.push_back({StoreEvent::Kind::ReloadFailed, side_, "not reloaded: " + broken_});
    return std::nullopt;
  }
  reload.merge = std::move(merge).value();
  reload.snapshot = *read;
  return reload;
}

bool SharedListFile::Take(Reload&& reload, tasks::TodoTaskList& list, const Clock& now,
                          std::vector<StoreEvent>& events) {
  tasks::TodoTaskList theirs;
  if (!reload.merge.sameAsTheirs) theirs = tasks::TheirList(reload.merge, list);
  list = tasks::MergedList(reload.merge, std::move(list));
  base_ = reload.merge.sameAsTheirs ? list : std::move(theirs);
  baseFile_ = reload.snapshot;
  broken_.clear();
  brokenAt_ = {};
  const std::string summary = MergeSummary(reload.merge);
  events.push_back({StoreEvent::Kind::Reloaded, side_,
                    Name() + " changed by another program" +
                        (summary.empty() ? "" : ": " + summary)});
  KeepTheirs(reload.merge, reload.content, reload.snapshot.hash, now, events);
  return !reload.merge.sameAsTheirs;
}

}  // namespace tovik
