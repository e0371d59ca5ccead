#pragma once

#include <string>
#include <string_view>

#include "tasks/tag_map.h"
#include "tasks/word_list.h"

namespace tasks {

// Changes of a task line's body (the line after its front: the description with its contexts,
// projects and tags where the user wrote them). Each replaces only the words it is about;
// every other word stays where it is, byte for byte, with the blanks before it. A word that
// goes takes the blanks before it along (the first word of the body, the blanks after it).

// The contexts ('@') or projects ('+') replaced by `words`, given without their sigil: every
// word of that kind goes, and the new ones stand where the first of them stood (at the end
// when there was none). A body that holds these very words already, in any order, stays.
std::string ReplaceMarkerWords(std::string_view body, char sigil, const WordList& words);

// The first due: word takes the value in place, and any later one goes; without one,
// "due:<value>" is added at the end. An empty value removes every due: word, whatever it holds.
std::string ReplaceDueWord(std::string_view body, std::string_view value);

// Every tag word but the due: ones replaced by `tags`, where the first of them stood.
std::string ReplaceTagWords(std::string_view body, const TagMap& tags);

// The description (the words that are no markers) made `todo`: the words that the old and the
// new description share at either end stay, and those between are replaced where the first of
// them stood, so that markers among the words keep their places.
std::string ReplaceDescription(std::string_view body, std::string_view todo);

}  // namespace tasks
