/*
 * Checks the functions that rewrite one kind of word in the text of a task line and keep the other
 * words in their order. Each case passes a body and the new value and compares the whole returned
 * string, so blanks and word order count as much as the words. The cases share no state and can
 * run in any order.
 */
#include "tasks/line_words.h"

#include <gtest/gtest.h>

#include <string>

namespace tasks {
namespace {

// The new words, given without their sigil, go in together, or at the end if there was no old one.
// Order and repeats alone are no change: "a @x @x b" with {"x"} stays as it is.
TEST(ReplaceMarkerWordsTest, PutsTheNewWordsWhereTheFirstOldOneStood) {
  struct Case {
    const char* body;
    char sigil;
    WordList words;
    const char* after;
  };
  for (const Case& c : {
           Case{"call @home mom @work about", '@', {"phone"}, "call @phone mom about"},
           Case{"call mom", '@', {"phone", "car"}, "call mom @phone @car"},
           Case{"@home call mom", '@', {}, "call mom"},
           Case{"call\tmom  @home  soon", '@', {}, "call\tmom  soon"},
           Case{"a @b c @a", '@', {"a", "b"}, "a @b c @a"},  // the same words: nothing moves
           Case{"a @x @x b", '@', {"x"}, "a @x @x b"},
           Case{"a +p @c +q due:2027-01-01", '+', {"r"}, "a +r @c due:2027-01-01"},
           Case{"a +p", '@', {"p"}, "a +p @p"},
           Case{"a @", '@', {"b"}, "a @ @b"},  // a lone sigil is no marker
       }) {
    EXPECT_EQ(ReplaceMarkerWords(c.body, c.sigil, c.words), c.after) << c.body;
  }
}

// An empty value removes the due words, and an old value need not be a date to be replaced.
TEST(ReplaceDueWordTest, ReplacesTheFirstInPlaceAndDropsTheOthers) {
  struct Case {
    const char* body;
    const char* value;
    const char* after;
  };
  for (const Case& c : {
           Case{"pay due:2026-12-20 rent", "2027-01-05", "pay due:2027-01-05 rent"},
           Case{"pay rent", "2027-01-05", "pay rent due:2027-01-05"},
           Case{"pay due:soon rent due:2026-01-01", "", "pay rent"},
           Case{"due:soon pay", "2027-01-05", "due:2027-01-05 pay"},
           Case{"pay rent", "", "pay rent"},
           Case{"pay Due:soon", "", "pay Due:soon"},  // only the lower-case key is the due date
           Case{"pay due-date:x", "2027-01-05", "pay due-date:x due:2027-01-05"},
       }) {
    EXPECT_EQ(ReplaceDueWord(c.body, c.value), c.after) << c.body;
  }
}

TEST(ReplaceTagWordsTest, KeepsTheDueWordsAndEveryOtherWord) {
  // rec:2w takes the place of t:1, the first tag word, and the old rec:1w goes.
  EXPECT_EQ(ReplaceTagWords("a t:1 b due:2027-01-01 rec:1w", TagMap{{"rec", "2w"}}),
            "a rec:2w b due:2027-01-01");
  EXPECT_EQ(ReplaceTagWords("a t:1 b", TagMap{{"t", "1"}}), "a t:1 b");
  EXPECT_EQ(ReplaceTagWords("a b", TagMap{{"ref", "42"}}), "a b ref:42");
}

// A marker stays between the words that both descriptions share: "buy @shop milk" with "go buy
// milk" gives "go buy @shop milk". With no old description words, the new ones go first.
TEST(ReplaceDescriptionTest, KeepsTheMarkersAmongTheWords) {
  struct Case {
    const char* body;
    const char* todo;
    const char* after;
  };
  for (const Case& c : {
           Case{"buy @shop milk +home", "buy bread", "buy @shop bread +home"},
           Case{"buy @shop milk", "buy fresh milk", "buy fresh @shop milk"},
           Case{"buy @shop milk", "go buy milk", "go buy @shop milk"},
           Case{"@shop buy milk", "sell milk", "@shop sell milk"},
           Case{"@shop", "buy", "buy @shop"},
           Case{"buy  milk t:1", "buy milk", "buy milk t:1"},
           Case{"buy milk", "buy milk", "buy milk"},
           Case{"a b c", "", ""},
       }) {
    // Both inputs are printed because some bodies occur in more than one case.
    EXPECT_EQ(ReplaceDescription(c.body, c.todo), c.after) << c.body << " / " << c.todo;
  }
}

}  // namespace
}  // namespace tasks
