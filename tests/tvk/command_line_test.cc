/*
 * Checks the command line parser and the usage text by calling them directly, without starting the
 * program. ParseCommandLine turns the arguments into either the options or a stop with an exit
 * status and a message. Three tables of cases feed one parameterised test that compares the whole
 * result: accepted options, positional arguments, and mistakes. A separate test goes through the
 * accepted truth words, and the last ones fix the usage wording, its opening part and the quoting
 * of the directory.
 */
#include "cmd/tvk/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tvk {

// Lets a failed comparison show the fields by name. It stands in the namespace of its argument's
// type, outside the unnamed one, because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const CommandLineOptions& o, std::ostream* os) {
  *os << "options{version=" << o.showVersion << " help=" << o.showHelp << " todoDir=\"" << o.todoDir
      << "\"}";
}
void PrintTo(const CommandLineStop& s, std::ostream* os) {
  *os << "stop{status=" << s.exitStatus << " message=\"" << s.message << "\"}";
}

namespace {

// One row of the tables below. `name` becomes part of the test's name, so it must be unique within
// its table and made of letters, digits and underscores.
struct ParseCase {
  std::string name;
  std::vector<std::string> args;
  ParsedCommandLine parsed;

  // Prints the name alone, which keeps the listed test parameters short.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

CommandLineOptions Options(bool version, bool help, std::string todoDir = "") {
  return CommandLineOptions{version, help, std::move(todoDir)};
}
// Mistakes on the command line stop with status 2. The message has no line end of its own; the
// program's output has one after it.
CommandLineStop Misuse(std::string message) {
  return CommandLineStop{2, std::move(message)};
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, Parses) {
  EXPECT_EQ(ParseCommandLine(GetParam().args), GetParam().parsed);
}

// One dash or two make no difference, and the short and long names set the same option, so the
// last one wins: `-h --help=0` leaves help off. A value counts only when joined by "=". In `-v
// false` the version stays on and "false" becomes the directory.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseCommandLineTest,
    testing::Values(
        ParseCase{"Nothing", {}, Options(false, false)},
        ParseCase{"Version", {"-v"}, Options(true, false)},
        ParseCase{"VersionTwoDashes", {"--v"}, Options(true, false)},
        ParseCase{"Help", {"-h"}, Options(false, true)},
        ParseCase{"HelpTwoDashes", {"--h"}, Options(false, true)},
        ParseCase{"LongVersion", {"--version"}, Options(true, false)},
        ParseCase{"LongVersionOneDash", {"-version"}, Options(true, false)},
        ParseCase{"LongHelp", {"--help"}, Options(false, true)},
        ParseCase{"LongHelpOneDash", {"-help"}, Options(false, true)},
        ParseCase{"LongHelpWithValue", {"--help=false"}, Options(false, false)},
        ParseCase{"ShortAndLongAreOneOption", {"-h", "--help=0"}, Options(false, false)},
        ParseCase{
            "LongNamesThenDirectory", {"--version", "--help", "dir"}, Options(true, true, "dir")},
        ParseCase{"Both", {"-v", "-h"}, Options(true, true)},
        ParseCase{"ExplicitValues", {"-v=true", "--h=0"}, Options(true, false)},
        ParseCase{"LastOneWins", {"-v", "-v=F"}, Options(false, false)},
        ParseCase{"OptionsThenDirectory", {"-h", "dir"}, Options(false, true, "dir")},
        ParseCase{
            "ValueIsNotTakenFromTheNextArgument", {"-v", "false"}, Options(true, false, "false")}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A lone "-" is an ordinary argument. The first "--" ends the options and is dropped, so in `-v --
// --` the second one is the directory. An empty argument gives the same result as no argument.
INSTANTIATE_TEST_SUITE_P(
    Positionals, ParseCommandLineTest,
    testing::Values(
        ParseCase{"LoneDashIsPositional", {"-"}, Options(false, false, "-")},
        ParseCase{"DoubleDashEndsOptions", {"--", "-v"}, Options(false, false, "-v")},
        ParseCase{
            "OnlyTheFirstDoubleDashIsDropped", {"-v", "--", "--"}, Options(true, false, "--")},
        ParseCase{"DoubleDashAlone", {"--"}, Options(false, false)},
        ParseCase{"EmptyArgumentIsPositional", {""}, Options(false, false)},
        ParseCase{"DirectoryWithSpaces", {"my todo"}, Options(false, false, "my todo")}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Parsing goes from left to right and stops at the first mistake, so `-x -v` reports -x, while `-v
// --help -x` still reaches it. The second positional argument is the one named, even if a third
// follows. An empty first argument takes up the place of the directory too: after "", "dir" is
// already one too many. The raw strings hold a backslash and a letter where the argument holds a
// real control character, which keeps each message on one line.
INSTANTIATE_TEST_SUITE_P(
    Stops, ParseCommandLineTest,
    testing::Values(
        ParseCase{
            "SecondDirectory", {"a", "b"}, Misuse(R"(unexpected argument after TODO_DIR: "b")")},
        ParseCase{"OptionAfterDirectory",
                  {"dir", "-v"},
                  Misuse(R"(unexpected argument after TODO_DIR: "-v")")},
        ParseCase{"ThirdDirectoryIsNotNamed",
                  {"-h", "a", "b", "c"},
                  Misuse(R"(unexpected argument after TODO_DIR: "b")")},
        ParseCase{"EmptyArgumentThenDirectory",
                  {"", "dir"},
                  Misuse(R"(unexpected argument after TODO_DIR: "dir")")},
        ParseCase{"AfterDoubleDash",
                  {"--", "a", "--"},
                  Misuse(R"(unexpected argument after TODO_DIR: "--")")},
        ParseCase{"SecondArgumentStaysOneLine",
                  {"a", "b\nc"},
                  Misuse(R"(unexpected argument after TODO_DIR: "b\nc")")},
        ParseCase{"LongHelpWithAnyValue",
                  {"-help=nonsense"},
                  Misuse(R"(invalid boolean value "nonsense" for -help: parse error)")},
        ParseCase{"LongHelpDoesNotHideLaterErrors",
                  {"-v", "--help", "-x"},
                  Misuse("flag provided but not defined: -x")},
        ParseCase{"LongNamesAreWhole", {"--vers"}, Misuse("flag provided but not defined: -vers")},
        ParseCase{"UnknownStaysOneLine",
                  {"-x\ny"},
                  Misuse(R"(flag provided but not defined: -x\ny)")},
        ParseCase{"BadSyntaxStaysOneLine", {"---\r"}, Misuse(R"(bad flag syntax: ---\r)")},
        ParseCase{"Unknown", {"-x"}, Misuse("flag provided but not defined: -x")},
        ParseCase{"UnknownLongWithValue",
                  {"--verbose=1"},
                  Misuse("flag provided but not defined: -verbose")},
        ParseCase{"NamesAreCaseSensitive", {"-V"}, Misuse("flag provided but not defined: -V")},
        ParseCase{
            "UnknownBeforeVersion", {"-x", "-v"}, Misuse("flag provided but not defined: -x")},
        ParseCase{"ThreeDashes", {"---x"}, Misuse("bad flag syntax: ---x")},
        ParseCase{"ThreeDashesAlone", {"---"}, Misuse("bad flag syntax: ---")},
        ParseCase{"EqualsAfterDash", {"-=x"}, Misuse("bad flag syntax: -=x")},
        ParseCase{"EqualsAfterTwoDashes", {"--=1"}, Misuse("bad flag syntax: --=1")},
        ParseCase{"BadTruthWord",
                  {"-v=maybe"},
                  Misuse(R"(invalid boolean value "maybe" for -v: parse error)")},
        ParseCase{
            "EmptyTruthWord", {"--h="}, Misuse(R"(invalid boolean value "" for -h: parse error)")},
        ParseCase{"TruthWordIsQuoted",
                  {"-h=ye\"s\n"},
                  Misuse(R"(invalid boolean value "ye\"s\n" for -h: parse error)")},
        ParseCase{"TruthWordsAreExact",
                  {"-v=yes"},
                  Misuse(R"(invalid boolean value "yes" for -v: parse error)")},
        ParseCase{"MixedCaseIsNoTruthWord",
                  {"-v=tRUE"},
                  Misuse(R"(invalid boolean value "tRUE" for -v: parse error)")}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The words are the digits, the single letters in both cases, and three spellings of the full
// word. Other mixtures such as "tRUE" are refused in the table above.
TEST(ParseCommandLineTruthWordsTest, AcceptsExactlyTheTwelveWords) {
  for (const std::string word : {"1", "t", "T", "TRUE", "true", "True"}) {
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"-v=" + word}),
              ParsedCommandLine(Options(true, false)))
        << word;
  }
  for (const std::string word : {"0", "f", "F", "FALSE", "false", "False"}) {
    // Help is switched on first, so the false word has to switch it off; with "-h=0" alone the
    // result would equal the default.
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"-h", "-h=" + word}),
              ParsedCommandLine(Options(false, false)))
        << word;
  }
}

// The wording is written out here in full. Tests that take their expected text from UsageText
// would follow a changed wording without noticing.
TEST(UsageTest, ReadsLineByLine) {
  EXPECT_EQ(UsageText("./bin/tvk", "/home/ann/.todo"),
            "Usage: ./bin/tvk [options] [TODO_DIR]\n"
            "\n"
            "TODO_DIR (optional) should contain a 'todo.txt' file, and the day lists will\n"
            "be put in an 'exec/' directory in TODO_DIR. If not specified on the command line\n"
            "the TODO_DIR environment variable will be used. If that's not set it will default\n"
            "to ~/.todo.\n"
            "\n"
            "TODO_DIR is currently \"/home/ann/.todo\"\n"
            "\n"
            "Options:\n"
            "  -h, --help\tprint help and exit\n"
            "  -v, --version\tprint version and exit\n");
}

TEST(UsageTest, OpensWithTheFiveLinesBeforeTheDirectory) {
  const std::string opening = UsageOpening("./bin/tvk");
  EXPECT_EQ(UsageText("./bin/tvk", "/home/ann/.todo").substr(0, opening.size()), opening);
  EXPECT_EQ(std::count(opening.begin(), opening.end(), '\n'), 5);
  EXPECT_TRUE(opening.ends_with("If that's not set it will default\n"));
}

// The path holds a quote, a backslash, a tab and the byte 1. The raw string shows the escaped form
// expected for them, between quotes.
TEST(UsageTest, DirectoryIsQuoted) {
  EXPECT_NE(UsageText("tvk", "/tmp/a\"b\\c\td\x01")
                .find("TODO_DIR is currently "
                      R"("/tmp/a\"b\\c\td\x01")"
                      "\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tvk
