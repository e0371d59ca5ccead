/*
 * Pins down how a line of task text becomes a record and how a record becomes text again. One
 * table of lines drives three parameterized tests: each row is decoded and compared field by
 * field, encoded and compared with its canonical line, and checked against a second, pattern-based
 * decoder. Separate tests cover what the table cannot: the trimmed original text, a second trip
 * through decoder and encoder, and records filled in by hand. Dates are turned into text before
 * they are compared, so that the table can hold plain strings.
 */
#include "tasks/line_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reference/line_patterns_decoder.h"

namespace tasks {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a line decodes to, with dates as text ("" for the empty date), and the line the
// record encodes to.
struct LineCase {
  // Rows set these members with designated initializers, which must follow the order of
  // declaration, so moving a member here means reordering the rows too. The first three have no
  // default and are given in every row; the others may be left out when the line does not set
  // them.
  std::string line;
  std::string todo;
  // Often differs from the input: "x\ttask" encodes as "x task". With an empty description the
  // markers still bring the space before them, so "@home" encodes as " @home".
  std::string encoded;
  bool completed = false;
  // May stay empty for a completed task, since "x task" carries no date.
  std::string completedDate = "";
  // The letter without its parentheses. "(A)" alone and "(a) task" leave it empty, because only an
  // upper-case letter followed by whitespace counts.
  std::string priority = "";
  std::string createdDate = "";
  // Without the '@', in byte order and without repeats: "@b @B @b" gives "B", "b".
  WordList contexts = {};
  WordList projects = {};
  // Sorted by key in byte order, with the values of one key in the order read. The due tag that
  // became the due date is not listed here, but other due tags are.
  TagMap tags = {};
  std::string dueDate = "";
};

// Tests for the empty date first, so that an unset date compares equal to the "" that LineCase
// uses by default.
std::string DateText(Date date) {
  return date.empty() ? "" : FormatDate(date);
}

// GoogleTest finds this operator when it prints a test's parameter, so a failure shows the quoted
// input line instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << '\'' << c.line << '\'';
}

// To trace one row: in "b:2 a:1 z b:1 a:2 B:0" the five tags are lifted out and "z" is left as the
// description. Encoding then writes "z" and the tags by key, 'B' before 'a' in byte order, and b:2
// before b:1 because it was read first. When adding a row with a hex escape, mind that the escape
// takes in every hex digit after it, so a following digit or letter from a to f needs a split
// literal.
const LineCase kLineCases[] = {
    // Every field at once; the due tag moves to the end.
    {.line = "x 2024-03-01 (B) 2024-02-20 call Bob @phone +work due:2024-03-05 ref:42",
     .todo = "call Bob",
     .encoded = "x 2024-03-01 (B) 2024-02-20 call Bob @phone +work ref:42 due:2024-03-05",
     .completed = true,
     .completedDate = "2024-03-01",
     .priority = "B",
     .createdDate = "2024-02-20",
     .contexts = {"phone"},
     .projects = {"work"},
     .tags = {{"ref", "42"}},
     .dueDate = "2024-03-05"},
    // Markers are lifted out with the whitespace before them.
    {.line = "buy @shop milk +home",
     .todo = "buy milk",
     .encoded = "buy milk @shop +home",
     .contexts = {"shop"},
     .projects = {"home"}},
    {.line = "a @b\t\tc", .todo = "a\t\tc", .encoded = "a\t\tc @b", .contexts = {"b"}},
    // Priority.
    {.line = "(A)", .todo = "(A)", .encoded = "(A)"},
    {.line = "(A) x", .todo = "x", .encoded = "(A) x", .priority = "A"},
    {.line = "(a) task", .todo = "(a) task", .encoded = "(a) task"},
    {.line = "(A)task", .todo = "(A)task", .encoded = "(A)task"},
    {.line = "x(A) task", .todo = "task", .encoded = "(A) task", .priority = "A"},
    {.line = "(Z)\ttask", .todo = "task", .encoded = "(Z) task", .priority = "Z"},
    // Completion.
    {.line = "x", .todo = "x", .encoded = "x"},
    {.line = "X task", .todo = "X task", .encoded = "X task"},
    {.line = "xylophone", .todo = "xylophone", .encoded = "xylophone"},
    {.line = "x task", .todo = "task", .encoded = "x task", .completed = true},
    {.line = "x\ttask", .todo = "task", .encoded = "x task", .completed = true},
    {.line = "x\vtask", .todo = "x\vtask", .encoded = "x\vtask"},  // vertical tab is no blank
    {.line = "x  2024-03-01 (A) t",
     .todo = "(A) t",
     .encoded = "x 2024-03-01 (A) t",
     .completed = true,
     .completedDate = "2024-03-01"},
    {.line = "x 2024-03-01 (A) t",
     .todo = "t",
     .encoded = "x 2024-03-01 (A) t",
     .completed = true,
     .completedDate = "2024-03-01",
     .priority = "A"},
    {.line = "x (B) 2024-02-20 t",
     .todo = "t",
     .encoded = "x (B) 2024-02-20 t",
     .completed = true,
     .priority = "B",
     .createdDate = "2024-02-20"},
    {.line = "x 2024-03-01 2024-02-20 t",
     .todo = "t",
     .encoded = "x 2024-03-01 2024-02-20 t",
     .completed = true,
     .completedDate = "2024-03-01",
     .createdDate = "2024-02-20"},
    // A date must be followed by whitespace.
    {.line = "2024-03-01", .todo = "2024-03-01", .encoded = "2024-03-01"},
    {.line = "x 2024-03-01", .todo = "2024-03-01", .encoded = "x 2024-03-01", .completed = true},
    {.line = "2024-03-01task", .todo = "2024-03-01task", .encoded = "2024-03-01task"},
    {.line = "(C) 2024-02-20 t",
     .todo = "t",
     .encoded = "(C) 2024-02-20 t",
     .priority = "C",
     .createdDate = "2024-02-20"},
    // 0001-01-01 is the empty date, which a record cannot hold: it stays text.
    {.line = "0001-01-01 task", .todo = "0001-01-01 task", .encoded = "0001-01-01 task"},
    {.line = "0001-01-01 #t", .todo = "0001-01-01 #t", .encoded = "0001-01-01 #t"},
    {.line = "x 0001-01-01 2024-01-02 t",
     .todo = "0001-01-01 2024-01-02 t",
     .encoded = "x 0001-01-01 2024-01-02 t",
     .completed = true},
    {.line = "0000-02-29 t", .todo = "t", .encoded = "0000-02-29 t", .createdDate = "0000-02-29"},
    // Tags.
    {.line = "Due:soon", .todo = "", .encoded = " Due:soon", .tags = {{"Due", "soon"}}},
    {.line = "due:", .todo = "due:", .encoded = "due:"},
    {.line = "due: 2024-03-05", .todo = "due: 2024-03-05", .encoded = "due: 2024-03-05"},
    // Of the due tags that hold a date the last is the due date; the others stay tags.
    {.line = "due:2024-01-05 due:2024-02-01",
     .todo = "",
     .encoded = " due:2024-01-05 due:2024-02-01",
     .tags = {{"due", "2024-01-05"}},
     .dueDate = "2024-02-01"},
    // Every tag is kept, a repeated key's values in the order read, after the keys before it.
    {.line = "k:1 k:2", .todo = "", .encoded = " k:1 k:2", .tags = {{"k", "1"}, {"k", "2"}}},
    {.line = "k:1 k:1", .todo = "", .encoded = " k:1 k:1", .tags = {{"k", "1"}, {"k", "1"}}},
    {.line = "Test 1 t:2016-12-06 test:group4 test:group5",
     .todo = "Test 1",
     .encoded = "Test 1 t:2016-12-06 test:group4 test:group5",
     .tags = {{"t", "2016-12-06"}, {"test", "group4"}, {"test", "group5"}}},
    {.line = "b:2 a:1 z b:1 a:2 B:0",
     .todo = "z",
     .encoded = "z B:0 a:1 a:2 b:2 b:1",
     .tags = {{"B", "0"}, {"a", "1"}, {"a", "2"}, {"b", "2"}, {"b", "1"}}},
    {.line = "meet 10:30 Bob",
     .todo = "meet Bob",
     .encoded = "meet Bob 10:30",
     .tags = {{"10", "30"}}},
    {.line = "a:b:c", .todo = "", .encoded = " a:b:c", .tags = {{"a", "b:c"}}},
    {.line = "see http://example.com/x",
     .todo = "see http://example.com/x",
     .encoded = "see http://example.com/x"},
    {.line = "due-date:x", .todo = "", .encoded = " due-date:x", .tags = {{"due-date", "x"}}},
    {.line = "cl\xc3\xa9:v", .todo = "cl\xc3\xa9:v", .encoded = "cl\xc3\xa9:v"},
    {.line = "k:\xc3\xa9", .todo = "k:\xc3\xa9", .encoded = "k:\xc3\xa9"},
    {.line = "k:v\xc3\xa9!", .todo = "", .encoded = " k:v\xc3\xa9!", .tags = {{"k", "v\xc3\xa9!"}}},
    {.line = "k:@x", .todo = "k:@x", .encoded = "k:@x"},
    {.line = "a,b:c", .todo = "a,b:c", .encoded = "a,b:c"},
    {.line = "x:y", .todo = "", .encoded = " x:y", .tags = {{"x", "y"}}},
    // A date that does not read is kept: at the front of the description, where it stops
    // the front's markers, or as a due tag.
    {.line = "x 2024-13-01 task",
     .todo = "2024-13-01 task",
     .encoded = "x 2024-13-01 task",
     .completed = true},
    {.line = "x  2024-13-01\ttask",
     .todo = "2024-13-01\ttask",
     .encoded = "x 2024-13-01\ttask",
     .completed = true},
    {.line = "x 2024-13-01 (A) 2024-01-02 t",
     .todo = "2024-13-01 (A) 2024-01-02 t",
     .encoded = "x 2024-13-01 (A) 2024-01-02 t",
     .completed = true},
    {.line = "x 2024-02-30 2024-01-02 t",
     .todo = "2024-02-30 2024-01-02 t",
     .encoded = "x 2024-02-30 2024-01-02 t",
     .completed = true},
    {.line = "x 2024-03-01 2024-02-30 t",
     .todo = "2024-02-30 t",
     .encoded = "x 2024-03-01 2024-02-30 t",
     .completed = true,
     .completedDate = "2024-03-01"},
    {.line = "x 2024-03-01 (A) 2024-04-31 task",
     .todo = "2024-04-31 task",
     .encoded = "x 2024-03-01 (A) 2024-04-31 task",
     .completed = true,
     .completedDate = "2024-03-01",
     .priority = "A"},
    {.line = "x (B) 2023-02-29 t",
     .todo = "2023-02-29 t",
     .encoded = "x (B) 2023-02-29 t",
     .completed = true,
     .priority = "B"},
    {.line = "2024-13-01 task", .todo = "2024-13-01 task", .encoded = "2024-13-01 task"},
    {.line = "(A) 2023-02-29 t",
     .todo = "2023-02-29 t",
     .encoded = "(A) 2023-02-29 t",
     .priority = "A"},
    {.line = "2024-00-10 9999-99-99 t",
     .todo = "2024-00-10 9999-99-99 t",
     .encoded = "2024-00-10 9999-99-99 t"},
    {.line = "Foo @bar due:tod id:1",
     .todo = "Foo",
     .encoded = "Foo @bar due:tod id:1",
     .contexts = {"bar"},
     .tags = {{"due", "tod"}, {"id", "1"}}},
    {.line = "pay due:soon", .todo = "pay", .encoded = "pay due:soon", .tags = {{"due", "soon"}}},
    {.line = "due:2024-03-05,",
     .todo = "",
     .encoded = " due:2024-03-05,",
     .tags = {{"due", "2024-03-05,"}}},
    {.line = "due:2024-02-30 due:2024-03-01",
     .todo = "",
     .encoded = " due:2024-02-30 due:2024-03-01",
     .tags = {{"due", "2024-02-30"}},
     .dueDate = "2024-03-01"},
    {.line = "a due:2024-03-01 due:x b",
     .todo = "a b",
     .encoded = "a b due:x due:2024-03-01",
     .tags = {{"due", "x"}},
     .dueDate = "2024-03-01"},
    // As a due date 0001-01-01 would vanish: it stays a tag.
    {.line = "due:0001-01-01",
     .todo = "",
     .encoded = " due:0001-01-01",
     .tags = {{"due", "0001-01-01"}}},
    {.line = "due:2024-03-01 due:0001-01-01",
     .todo = "",
     .encoded = " due:0001-01-01 due:2024-03-01",
     .tags = {{"due", "0001-01-01"}},
     .dueDate = "2024-03-01"},
    // A description that would start the line with '#' goes after the markers, so that the
    // line does not read back as a comment.
    {.line = "@work #123 fix",
     .todo = "#123 fix",
     .encoded = "@work #123 fix",
     .contexts = {"work"}},
    {.line = "#1 +p k:v due:2024-01-02 @c",
     .todo = "#1",
     .encoded = "@c +p k:v due:2024-01-02 #1",
     .contexts = {"c"},
     .projects = {"p"},
     .tags = {{"k", "v"}},
     .dueDate = "2024-01-02"},
    {.line = "x #1 @c", .todo = "#1", .encoded = "x #1 @c", .completed = true, .contexts = {"c"}},
    // Contexts and projects.
    {.line = "a@b a+b", .todo = "a@b a+b", .encoded = "a@b a+b"},
    {.line = "@ + x", .todo = "@ + x", .encoded = "@ + x"},
    {.line = "@a@b", .todo = "", .encoded = " @a@b", .contexts = {"a@b"}},
    {.line = "@home,", .todo = "", .encoded = " @home,", .contexts = {"home,"}},
    {.line = "@home", .todo = "", .encoded = " @home", .contexts = {"home"}},
    {.line = "@b @B @b", .todo = "", .encoded = " @B @b", .contexts = {"B", "b"}},
    {.line = "+b +a +b", .todo = "", .encoded = " +a +b", .projects = {"a", "b"}},
    {.line = "@ctx:val", .todo = "", .encoded = " @ctx:val", .contexts = {"ctx:val"}},
    {.line = "caf\xc3\xa9 @\xc3\xb1",
     .todo = "caf\xc3\xa9",
     .encoded = "caf\xc3\xa9 @\xc3\xb1",
     .contexts = {"\xc3\xb1"}},
    // Whitespace is exactly tab, line feed, form feed, carriage return and space: not
    // vertical tab, and no byte from 0x80 up (no-break space in Latin-1, next line).
    {.line = "a\f@b", .todo = "a", .encoded = "a @b", .contexts = {"b"}},
    {.line = "a\v@b", .todo = "a\v@b", .encoded = "a\v@b"},
    {.line = "a\xa0@b", .todo = "a\xa0@b", .encoded = "a\xa0@b"},
    {.line = "a\x85+b", .todo = "a\x85+b", .encoded = "a\x85+b"},
    {.line = "a \xc2\xa0@b", .todo = "a \xc2\xa0@b", .encoded = "a \xc2\xa0@b"},
    // The line is trimmed of tab, line feed, carriage return and space; the description of
    // form feed as well.
    {.line = " \t x task \r\n", .todo = "task", .encoded = "x task", .completed = true},
    {.line = "task\f", .todo = "task", .encoded = "task"},
    {.line = "\ftask", .todo = "task", .encoded = "task"},
    {.line = "\vtask", .todo = "\vtask", .encoded = "\vtask"},
    {.line = "", .todo = "", .encoded = ""},
};

// The table's tests are registered under the instantiation's prefix, as
// EdgeCases/DecodeTaskLineTest, so the plain TESTs of the same suite name below form a suite of
// their own and need not share this fixture.
class DecodeTaskLineTest : public ::testing::TestWithParam<LineCase> {};

// Uses EXPECT throughout, so one run reports every field that differs in a row.
TEST_P(DecodeTaskLineTest, DecodesEveryField) {
  const LineCase& c = GetParam();
  const TodoTask got = DecodeTaskLine(c.line);
  // Decoding assigns no ID. Even "id:1" in a line is kept as an ordinary tag.
  EXPECT_EQ(got.ID, 0);
  EXPECT_EQ(got.Todo, c.todo);
  EXPECT_EQ(got.Completed, c.completed);
  EXPECT_EQ(DateText(got.CompletedDate), c.completedDate);
  EXPECT_EQ(got.Priority, c.priority);
  EXPECT_EQ(DateText(got.CreatedDate), c.createdDate);
  EXPECT_EQ(got.Contexts, c.contexts);
  EXPECT_EQ(got.Projects, c.projects);
  EXPECT_EQ(got.AdditionalTags, c.tags);
  EXPECT_EQ(DateText(got.DueDate), c.dueDate);
  // Raw, Preamble, Pristine and End must be left unset by decoding a single line.
  EXPECT_THAT(got.Raw, IsEmpty());
  EXPECT_THAT(got.Preamble, IsEmpty());
  EXPECT_FALSE(got.Pristine);
  // Holds even for the row that ends in "\r\n": the line end is trimmed off and not recorded.
  EXPECT_EQ(got.End, LineEnd::Unset);
}

// Checks the encoder on decoded records, so a decoding error can fail this test as well;
// DecodesEveryField tells which half is at fault.
TEST_P(DecodeTaskLineTest, EncodesToTheCanonicalLine) {
  const LineCase& c = GetParam();
  EXPECT_EQ(EncodeTaskLine(DecodeTaskLine(c.line)), c.encoded);
}

TEST_P(DecodeTaskLineTest, AgreesWithThePatternDecoder) {
  const LineCase& c = GetParam();
  const TodoTask fast = DecodeTaskLine(c.line);
  const TodoTask reference = tasks_reference::DecodeTaskLineWithPatterns(c.line);
  // Compares the two records through their canonical lines, while the exact field values are
  // pinned by DecodesEveryField.
  EXPECT_EQ(EncodeTaskLine(fast), EncodeTaskLine(reference));
  // Needs its own check, because the canonical line does not show it: for "x\ttask" the original
  // keeps the tab, which encoding turns into a space.
  EXPECT_EQ(fast.Original, reference.Original);
}

// Test names end in the row's index, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EdgeCases, DecodeTaskLineTest, ::testing::ValuesIn(kLineCases));

TEST(DecodeTaskLineTest, OriginalIsTheTrimmedLine) {
  // Trimming stops at the form feed, which is not among the characters trimmed from a line, so
  // "\f" stays while "\r\n" goes. The markers are still in the text, as it is the line before
  // anything is lifted out.
  EXPECT_EQ(DecodeTaskLine(" \tx 2024-03-01 +p a\f\r\n").Original, "x 2024-03-01 +p a\f");
}

// Every decoded field but Original, on one line, to compare records.
std::string Fields(const TodoTask& task) {
  // The bars hold the place of empty fields, so a value that moves from one field to another
  // shows. "(A) 2023-02-29 t" gives "2023-02-29 t|-||A|||": the unreadable date is in the
  // description and all three date slots are empty.
  std::string out = task.Todo + "|" + (task.Completed ? "x" : "-") + "|" +
                    DateText(task.CompletedDate) + "|" + task.Priority.str() + "|" +
                    DateText(task.CreatedDate) + "|" + DateText(task.DueDate) + "|";
  // The '@' and '+' are put back so that a word that changes from context to project makes a
  // difference.
  for (std::string_view word : task.Contexts) out += "@" + std::string(word);
  for (std::string_view word : task.Projects) out += "+" + std::string(word);
  // Follows the map's own order, so repeated keys whose values swap places compare as different.
  for (const auto& [key, value] : task.AdditionalTags) {
    out += " " + std::string(key) + ":" + std::string(value);
  }
  return out;
}

// The canonical line reads back to the same record: what a save relies on, also for the
// dates that do not read and for repeated tags.
TEST(DecodeTaskLineTest, CanonicalLinesReadBackToTheSameRecord) {
  // The line with five due tags shows why the due date is written last. The final due:2024-01-01
  // becomes the due date and the four before it stay tags in their order. Written after them, it
  // is again the last due tag that holds a date, so the second reading picks the same one.
  for (const char* line : {
           "x 2024-03-01 (B) 2024-02-20 call Bob @phone +work due:2024-03-05 ref:42",
           "@home",
           "x 2024-03-01",
           "x 2024-03-01 (A) t",
           "meet 10:30 Bob",
           "x 2024-13-01 task",
           "x 2024-13-01 (A) 2024-01-02 t",
           "x 2024-13-01 2024-01-02 t",
           "x 2024-13-01(A) t",
           "x 2024-03-01 2024-02-30 (A) t",
           "x (A) 2024-02-30 t",
           "(A) 2023-02-29 t",
           "2023-02-29 2024-01-01 t",
           "due:2024-01-01 pay due:soon due:2024-02-02 due:0001-01-01 due:2024-01-01",
           "Test 1 t:2016-12-06 test:group4 test:group5 test:group4",
           "Foo @bar due:tod id:1",
       }) {
    const TodoTask first = DecodeTaskLine(line);
    const std::string encoded = EncodeTaskLine(first);
    const TodoTask second = DecodeTaskLine(encoded);
    // Compares the records without Original, which may differ: "meet 10:30 Bob" is encoded as
    // "meet Bob 10:30", and the second record is read from that.
    EXPECT_EQ(Fields(second), Fields(first)) << line;
    // Encoding must settle after one pass, so that saving a list again does not change its lines.
    EXPECT_EQ(EncodeTaskLine(second), encoded) << line;
  }
}

TEST(EncodeTaskLineTest, WritesFieldsInTheirFixedOrder) {
  TodoTask task;
  task.Todo = "plan";
  task.Priority = "C";
  // The result of ParseDate is dereferenced unchecked, so these literals must be dates it can
  // read.
  task.CreatedDate = *ParseDate("2024-01-02");
  task.DueDate = *ParseDate("2024-02-03");
  task.AdditionalTags = {{"z", "1"}, {"a", "2"}};
  // Filled in by hand out of order: still written in byte order.
  task.Contexts = {"b", "A"};
  task.Projects = {"y", "x"};
  // The order is priority, creation date, description, contexts, projects, tags by key, and the
  // due date last.
  EXPECT_EQ(EncodeTaskLine(task), "(C) 2024-01-02 plan @A @b +x +y a:2 z:1 due:2024-02-03");
}

// Goes through three states of one record: a date without completion, both, and completion without
// a date.
TEST(EncodeTaskLineTest, WritesTheCompletionDateOnlyForACompletedTask) {
  TodoTask task;
  task.Todo = "t";
  task.CompletedDate = *ParseDate("2024-03-01");
  // The date is held back because, without the "x" in front, a date at the start of a line would
  // be read as the creation date.
  EXPECT_EQ(EncodeTaskLine(task), "t");
  task.Completed = true;
  EXPECT_EQ(EncodeTaskLine(task), "x 2024-03-01 t");
  task.CompletedDate = Date{};
  EXPECT_EQ(EncodeTaskLine(task), "x t");
}

TEST(EncodeTaskLineTest, WritesTheDescriptionUnescaped) {
  TodoTask task;
  task.Todo = "x (A) 2024-01-01 @not +escaped k:v";
  EXPECT_EQ(EncodeTaskLine(task), task.Todo);
  const TodoTask again = DecodeTaskLine(EncodeTaskLine(task));
  EXPECT_TRUE(again.Completed);
  EXPECT_EQ(again.Priority, "A");
  EXPECT_THAT(again.Contexts, ElementsAre("not"));
}

// While the task is completed, the "x" keeps '#' away from the start of the line and the
// description can come first. Once Completed is cleared, "@work" has to go in front instead.
TEST(EncodeTaskLineTest, NeverWritesALineThatReadsAsAComment) {
  TodoTask task = DecodeTaskLine("x @work #123 fix the build");
  // An ASSERT, since the lines expected below mean nothing unless the description starts with '#'.
  ASSERT_EQ(task.Todo, "#123 fix the build");
  task.Completed = false;  // what taking back the completion does
  EXPECT_EQ(EncodeTaskLine(task), "@work #123 fix the build");
  task.Contexts = {};
  EXPECT_EQ(EncodeTaskLine(task), "#123 fix the build");  // nothing can go before it
}

TEST(EncodeTaskLineTest, WritesEveryTagThenTheDueDate) {
  TodoTask task;
  task.Todo = "t";
  task.DueDate = *ParseDate("2024-02-03");
  task.AdditionalTags = {{"due", "soon"}, {"k", "2"}, {"a", "1"}, {"k", "1"}, {"k", "2"}};
  // Keys are sorted as a, due, k, but the values of k keep the order given, 2, 1, 2, with the
  // repeat. "due:soon" stays among the tags, and the real due date follows them all.
  EXPECT_EQ(EncodeTaskLine(task), "t a:1 due:soon k:2 k:1 k:2 due:2024-02-03");
}

}  // namespace
}  // namespace tasks
