/*
 * Table-driven checks of two helpers for typed text: one splits it into words under a sigil, the
 * other rewrites due words as dates counted from a fixed day, so the results don't depend on the
 * clock.
 */
#include "tasks/typed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tasks {
namespace {

// Thursday.
const Date kToday{2026, 12, 17};

// One leading sigil comes off each word, so "@@x" gives "@x" and a lone "@" gives nothing, while
// the other sigil stays. A repeated word keeps its first place.
TEST(TypedWordsTest, CommasAndBlanksSeparateWords) {
  struct Case {
    const char* typed;
    char sigil;
    WordList words;
  };
  for (const Case& c : {
           Case{"home, work", '@', {"home", "work"}},
           Case{"errands, home, store", '@', {"errands", "home", "store"}},
           Case{"@home @phone", '@', {"home", "phone"}},
           Case{"home,work,,  phone", '@', {"home", "work", "phone"}},
           Case{"work home work", '@', {"work", "home"}},
           Case{"@@x @ ,", '@', {"@x"}},
           Case{"+garden +house", '+', {"garden", "house"}},
           Case{"@garden", '+', {"@garden"}},
           Case{"  \t ", '@', {}},
       }) {
    // A mismatch names the typed text and the remaining rows still run.
    EXPECT_EQ(TypedWords(c.typed, c.sigil), c.words) << c.typed;
  }
}

// Counted from Thursday the 17th, "fri" is 1 day on and "Monday" 4. A value that is no date, like
// "soon" or month 13, leaves the line untouched, blanks included, as does a capitalised "Due:".
TEST(TypedDueDatesTest, WritesDueWordsAsTheDatesTheyMean) {
  struct Case {
    const char* typed;
    const char* line;
  };
  for (const Case& c : {
           Case{"pay rent due:tomorrow", "pay rent due:2026-12-18"},
           Case{"pay due:fri rent", "pay due:2026-12-18 rent"},
           Case{"pay due:today", "pay due:2026-12-17"},
           Case{"pay due:+3", "pay due:2026-12-20"},
           Case{"pay due:+2d", "pay due:2026-12-19"},
           Case{"pay due:+1w", "pay due:2026-12-24"},
           Case{"pay due:Monday", "pay due:2026-12-21"},
           Case{"pay due:2027-01-05", "pay due:2027-01-05"},
           Case{"pay due:soon", "pay due:soon"},
           Case{"pay  rent\tdue:2027-13-01 ", "pay  rent\tdue:2027-13-01 "},
           // The last one typed wins, where the first stood.
           Case{"pay due:2026-12-20 rent due:tomorrow", "pay due:2026-12-18 rent"},
           Case{"pay due:tomorrow rent due:2027-01-05", "pay due:2027-01-05 rent"},
           Case{"no date here", "no date here"},
           Case{"Due:tomorrow", "Due:tomorrow"},
       }) {
    EXPECT_EQ(TypedDueDates(c.typed, kToday), c.line) << c.typed;
  }
}

}  // namespace
}  // namespace tasks
