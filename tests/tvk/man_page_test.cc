// The man page lists the keys of the panes and the options by hand: it must name what the
// table of commands binds and what the usage text lists, each of them and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/tvk/command_line.h"
#include "cmd/tvk/commands.h"

namespace tvk {
namespace {

std::string ReadManPage() {
  std::ifstream in(std::string(TVK_TEST_DATA) + "/../doc/tvk.1.in");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The arguments of a macro line: words, or "quoted text" with "" for a quote.
std::vector<std::string> MacroArguments(std::string_view rest) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (rest[i] == '"') {
      for (++i; i < rest.size(); ++i) {
        if (rest[i] != '"') {
          argument += rest[i];
        } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < rest.size() && rest[i] != ' ') argument += rest[i++];
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// What a line of the page shows as text: the arguments of a font macro (.B, .BR, ...) joined,
// font changes left out and the escapes the page uses read. Other escapes stay as written,
// so that a comparison shows them.
std::string ShownText(std::string_view line) {
  std::string text(line);
  if (line.starts_with(".")) {
    const size_t space = line.find(' ');
    const std::string_view macro = line.substr(1, space - 1);
    if (macro.empty() || macro.size() > 2 ||
        macro.find_first_not_of("BIR") != std::string_view::npos) {
      return "";
    }
    const std::vector<std::string> arguments =
        MacroArguments(space == std::string_view::npos ? "" : line.substr(space + 1));
    text.clear();
    for (const std::string& argument : arguments) {
      // .B and .I set their arguments as words; the alternating ones join them.
      if (macro.size() == 1 && !text.empty()) text += ' ';
      text += argument;
    }
  }
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      shown += text[i];
      continue;
    }
    const char escape = text[++i];
    if (escape == 'f' && i + 1 < text.size()) {
      ++i;  // a one-letter font
    } else if (escape == '-') {
      shown += '-';
    } else if (escape == 'e') {
      shown += '\\';
    } else if (escape != '&' && escape != '%' && escape != ':') {
      shown += '\\';
      shown += escape;
    }
  }
  return shown;
}

// The tags of the .TP paragraphs from the heading line `heading` to the next heading.
std::vector<std::string> TagsUnder(const std::string& page, std::string_view heading) {
  std::vector<std::string> tags;
  std::istringstream lines(page);
  std::string line;
  bool inside = false;
  bool tagNext = false;
  while (std::getline(lines, line)) {
    const bool isHeading = line.starts_with(".SH") || line.starts_with(".SS");
    if (!inside) {
      inside = line == heading;
      continue;
    }
    if (isHeading) break;
    if (tagNext) tags.push_back(ShownText(line));
    tagNext = line == ".TP";
  }
  return tags;
}

TEST(ManPageTest, ThePanesKeyListNamesEveryCommandOfTheTable) {
  // The README's names of the keys, without its code marks around characters.
  std::vector<std::string> expected;
  for (const Command& command : Commands()) {
    if (command.readmeKeys.empty()) continue;
    std::string keys;
    for (const char c : command.readmeKeys) {
      if (c != '`') keys += c;
    }
    expected.push_back(keys);
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_THAT(TagsUnder(ReadManPage(), ".SS \"In the list panes\""),
              ::testing::ElementsAreArray(expected));
}

TEST(ManPageTest, TheOptionsAreTheUsagesOptions) {
  // The usage lists each option as "  -v<tab>what it does".
  std::vector<std::string> expected;
  std::istringstream usage(UsageText("tvk", ""));
  std::string line;
  while (std::getline(usage, line)) {
    if (line.starts_with("  -")) expected.push_back(line.substr(2, line.find('\t') - 2));
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_THAT(TagsUnder(ReadManPage(), ".SH OPTIONS"), ::testing::ElementsAreArray(expected));
}

}  // namespace
}  // namespace tvk
