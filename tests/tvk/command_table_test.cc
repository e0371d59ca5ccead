// The table of commands is the one place a key is bound: the help overlay lists it, and the
// README's key table must say the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/tvk/commands.h"

namespace tvk {
namespace {

using tui::Key;
using tui::KeyEvent;
using tui::Mod;

std::string ReadReadme() {
  std::ifstream in(std::string(TVK_TEST_DATA) + "/../README.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows of the README's key table: the table right after "On either list pane".
std::vector<std::string> ReadmeKeyRows(const std::string& readme) {
  std::vector<std::string> rows;
  const size_t start = readme.find("On either list pane");
  if (start == std::string::npos) return rows;
  std::istringstream lines(readme.substr(start));
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("| ---")) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (!line.starts_with("|")) break;
    rows.push_back(line);
  }
  return rows;
}

// The keys a README key cell names: "`x`" for a character, and the names of other keys.
std::vector<KeyEvent> NamedKeys(std::string_view cell) {
  static const std::map<std::string, KeyEvent, std::less<>> kNames = {
      {"Enter", {Key::Enter, 0, Mod::None}},
      {"Space", {Key::Rune, U' ', Mod::None}},
      {"Tab", {Key::Tab, 0, Mod::None}},
      {"Delete", {Key::Delete, 0, Mod::None}},
      {"Down", {Key::Down, 0, Mod::None}},
      {"Up", {Key::Up, 0, Mod::None}},
      {"Home", {Key::Home, 0, Mod::None}},
      {"End", {Key::End, 0, Mod::None}},
      {"Page Down", {Key::PageDown, 0, Mod::None}},
      {"Page Up", {Key::PageUp, 0, Mod::None}},
      {"Ctrl-F", {Key::Rune, U'f', Mod::Ctrl}},
      {"Ctrl-B", {Key::Rune, U'b', Mod::Ctrl}},
      {"Ctrl-C", {Key::Rune, U'c', Mod::Ctrl}},
      {"Ctrl-R", {Key::Rune, U'r', Mod::Ctrl}},
      {"Escape", {Key::Escape, 0, Mod::None}},
  };
  std::vector<KeyEvent> keys;
  std::string rest(cell);
  for (size_t comma; !rest.empty();
       rest = comma == std::string::npos ? "" : rest.substr(comma + 2)) {
    comma = rest.find(", ");
    const std::string name = rest.substr(0, comma);
    if (name.size() == 3 && name.front() == '`' && name.back() == '`') {
      keys.push_back({Key::Rune, char32_t(name[1]), Mod::None});
    } else if (auto known = kNames.find(name); known != kNames.end()) {
      keys.push_back(known->second);
    } else {
      ADD_FAILURE() << "unknown key name '" << name << "' in '" << cell << "'";
    }
  }
  return keys;
}

TEST(CommandTableTest, TheReadmesKeyTableIsTheTables) {
  std::vector<std::string> expected;
  for (const Command& command : Commands()) {
    if (command.readmeKeys.empty()) continue;
    expected.push_back("| " + std::string(command.readmeKeys) + " | " +
                       std::string(command.readme) + " |");
  }
  EXPECT_THAT(ReadmeKeyRows(ReadReadme()), ::testing::ElementsAreArray(expected));
}

TEST(CommandTableTest, EveryKeyTheReadmeNamesRunsItsCommand) {
  for (const Command& command : Commands()) {
    if (command.readmeKeys.empty()) continue;
    for (const KeyEvent& key : NamedKeys(command.readmeKeys)) {
      // Ctrl-C ends the program before any pane sees it.
      if (key == KeyEvent{Key::Rune, U'c', Mod::Ctrl}) continue;
      const Command* found = FindCommand(key, command.scope);
      ASSERT_NE(found, nullptr) << command.readmeKeys;
      // Either this command's own key, or the pane's navigation that the row names with it.
      EXPECT_TRUE(found == &command || (!found->run && found->readme.empty()))
          << command.readmeKeys << " names a key of " << found->help;
    }
  }
}

TEST(CommandTableTest, NoKeyIsBoundTwice) {
  std::vector<std::pair<KeyEvent, Scope>> seen;
  for (const Command& command : Commands()) {
    for (const KeyEvent& key : command.keys) {
      for (const auto& [other, scope] : seen) {
        EXPECT_FALSE(other == key && scope == command.scope)
            << "a key of '" << command.help << "' is bound twice";
      }
      seen.emplace_back(key, command.scope);
    }
  }
}

TEST(CommandTableTest, CharactersRunWhateverTheirModifiers) {
  const Command* x = FindCommand({Key::Rune, U'x', Mod::None}, Scope::Panes);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(FindCommand({Key::Rune, U'x', Mod::Ctrl}, Scope::Panes), x);
  EXPECT_EQ(FindCommand({Key::Rune, U'x', Mod::Alt}, Scope::Panes), x);
  // Page keys ask for their Ctrl: f alone is nothing.
  EXPECT_EQ(FindCommand({Key::Rune, U'f', Mod::None}, Scope::Panes), nullptr);
  EXPECT_EQ(FindCommand({Key::Escape, 0, Mod::None}, Scope::Panes), nullptr);
  EXPECT_NE(FindCommand({Key::Escape, 0, Mod::None}, Scope::Help), nullptr);
}

}  // namespace
}  // namespace tvk
