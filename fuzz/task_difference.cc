/*
 * Turns task records into text for failure messages. ForEachField pairs up the decoded fields of
 * two records and hands each pair to a generic lambda, where the field's type picks the Show
 * overload. TaskDifference prints the pairs that compare unequal; DescribeTask passes one record
 * as both sides and prints the first of each pair.
 */
#include "fuzz/task_difference.h"

#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tasks/date.h"

namespace tvk_fuzz {
namespace {

std::string Show(int64_t value) {
  return std::to_string(value);
}
std::string Show(bool value) {
  return value ? "true" : "false";
}
std::string Show(const std::string& text) {
  return ShowBytes(text);
}
std::string Show(tasks::Date date) {
  return date.empty() ? "none" : tasks::FormatDate(date);
}
std::string Show(const tasks::CompactText& text) {
  return ShowBytes(text.view());
}
std::string Show(const tasks::WordList& words) {
  std::string out = "[";
  // Size 1 means that out holds the bracket alone, so no space goes before the first word.
  for (std::string_view word : words) out += (out.size() > 1 ? " " : "") + ShowBytes(word);
  return out + "]";
}
std::string Show(const tasks::TagMap& tags) {
  std::string out = "{";
  for (const auto& [key, value] : tags) {
    out += (out.size() > 1 ? " " : "") + ShowBytes(key) + ":" + ShowBytes(value);
  }
  return out + "}";
}

// Calls visit(name, field of a, field of b) for every decoded field, in declaration order.
template <typename Visit>
void ForEachField(const tasks::TodoTask& a, const tasks::TodoTask& b, Visit visit) {
  // Both public functions see only what is visited here: a field left out would be neither
  // compared nor described.
  visit("ID", a.ID, b.ID);
  visit("Original", a.Original, b.Original);
  visit("Todo", a.Todo, b.Todo);
  visit("Priority", a.Priority, b.Priority);
  visit("Projects", a.Projects, b.Projects);
  visit("Contexts", a.Contexts, b.Contexts);
  visit("AdditionalTags", a.AdditionalTags, b.AdditionalTags);
  visit("CreatedDate", a.CreatedDate, b.CreatedDate);
  visit("DueDate", a.DueDate, b.DueDate);
  visit("CompletedDate", a.CompletedDate, b.CompletedDate);
  visit("Completed", a.Completed, b.Completed);
}

}  // namespace

std::string TaskDifference(const tasks::TodoTask& a, const tasks::TodoTask& b) {
  std::string out;
  ForEachField(a, b, [&out](const char* name, const auto& x, const auto& y) {
    if (x == y) return;
    // IDs 3 and 4 with Completed true and false give "ID 3 vs 4; Completed true vs false".
    out += (out.empty() ? "" : "; ") + std::string(name) + " " + Show(x) + " vs " + Show(y);
  });
  return out;
}

std::string DescribeTask(const tasks::TodoTask& task) {
  std::string out;
  ForEachField(task, task, [&out](const char* name, const auto& x, const auto&) {
    out += (out.empty() ? "" : " ") + std::string(name) + "=" + Show(x);
  });
  return out;
}

}  // namespace tvk_fuzz
