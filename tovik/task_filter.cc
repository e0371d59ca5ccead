/*
 * Turns a filter text into terms once, then tests tasks against them. The constructor splits the
 * text, strips the signs and folds what is left; Matches tries the terms in order and stops at the
 * first that fails. Matching overwrites scratch strings held in the object, so two threads must
 * not share a filter. Waiting stands apart and looks only at a task's tags.
 */
#include "tovik/task_filter.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "tovik/case_fold.h"

namespace tovik {
namespace {

constexpr std::string_view kBlanks = " \t";

// An ASCII word equals a folded ASCII word when its letters lowered do: most contexts and
// projects are ASCII, and are compared without copying.
std::optional<bool> AsciiEquals(std::string_view word, std::string_view folded) {
  for (char c : word) {
    // Undecided, not unequal: folding can turn a letter beyond ASCII into an ASCII one, as the
    // Kelvin sign into k.
    if (static_cast<unsigned char>(c) >= 128) return std::nullopt;
  }
  if (word.size() != folded.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != folded[i]) return false;
  }
  return true;
}

}  // namespace

TaskFilter::TaskFilter(std::string_view text) {
  size_t at = 0;
  while (true) {
    const size_t start = text.find_first_not_of(kBlanks, at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(kBlanks, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    at = end;
    if (!text_.empty()) text_ += ' ';
    text_ += word;

    Term term;
    // The minus is taken first, so "-@home" excludes the context home, while "-@" excludes the
    // text "@".
    if (word.size() > 1 && word.front() == '-') {
      term.exclude = true;
      word.remove_prefix(1);
    }
    if (word.size() > 1 && (word.front() == '@' || word.front() == '+')) {
      term.kind = word.front() == '@' ? Kind::Context : Kind::Project;
      word.remove_prefix(1);
    }
    FoldCase(word, term.folded);
    terms_.push_back(std::move(term));
  }
  std::stable_partition(terms_.begin(), terms_.end(),
                        [](const Term& t) { return t.kind != Kind::Text; });
}

bool TaskFilter::HasWord(const tasks::WordList& words, const std::string& folded) {
  for (std::string_view word : words) {
    if (std::optional<bool> equal = AsciiEquals(word, folded)) {
      if (*equal) return true;
      continue;
    }
    FoldCase(word, word_);
    if (word_ == folded) return true;
  }
  return false;
}

bool TaskFilter::Matches(const tasks::TodoTask& task) {
  std::string_view line;
  bool folded = false;
  for (const Term& term : terms_) {
    bool found = false;
    switch (term.kind) {
      case Kind::Context:
        found = HasWord(task.Contexts, term.folded);
        break;
      case Kind::Project:
        found = HasWord(task.Projects, term.folded);
        break;
      case Kind::Text:
        // The line is folded at most once per call, and not at all when a context or project term
        // has already failed.
        if (!folded) {
          line = FoldedLine(task, encoded_, folded_);
          folded = true;
        }
        found = term.folded.empty() ||
                memmem(line.data(), line.size(), term.folded.data(), term.folded.size()) != nullptr;
        break;
    }
    // Rejects a plain term that is missing (false == false) and an excluded one that is found
    // (true == true).
    if (found == term.exclude) return false;
  }
  return true;
}

bool Waiting(const tasks::TodoTask& task, tasks::Date today) {
  for (const auto& [key, value] : task.AdditionalTags) {
    if (key != "t") continue;
    // A date equal to today does not wait; after a value that fails, later t: tags are still
    // tried.
    if (std::optional<tasks::Date> date = tasks::ReadFieldDate(value); date && *date > today) {
      return true;
    }
  }
  return false;
}

}  // namespace tovik
