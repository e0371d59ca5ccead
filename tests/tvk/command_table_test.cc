// The table of commands is the one place a key is bound: keys match it exactly, the help
// overlay lists it, and the README's key table must say the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/tvk/commands.h"
#include "tui/key_names.h"

namespace tvk {
namespace {

using tui::Key;
using tui::KeyEvent;
using tui::Mod;

// A file that cannot be opened gives an empty string. The table test then finds no rows and fails
// on the comparison, provided some command has README keys.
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
  // Without the introducing sentence there are no rows, which the caller's comparison reports.
  if (start == std::string::npos) return rows;
  std::istringstream lines(readme.substr(start));
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    // The rule under the heading starts the rows, so the heading row itself is passed over. The
    // first later line without a leading "|" ends the table.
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
  // Ctrl-C is listed although no command is looked up for it: the name has to be known here, and
  // the caller then leaves that key out.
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
      {"Left", {Key::Left, 0, Mod::None}},
      {"Right", {Key::Right, 0, Mod::None}},
      {"Ctrl-F", {Key::Rune, U'f', Mod::Ctrl}},
      {"Ctrl-B", {Key::Rune, U'b', Mod::Ctrl}},
      {"Ctrl-C", {Key::Rune, U'c', Mod::Ctrl}},
      {"Ctrl-R", {Key::Rune, U'r', Mod::Ctrl}},
      {"Escape", {Key::Escape, 0, Mod::None}},
  };
  std::vector<KeyEvent> keys;
  std::string rest(cell);
  // Takes one name per round and moves past the comma and the space. For "`j`, Down" the comma is
  // at 3, the name is "`j`" and the rest is "Down". The next round finds no comma, takes the whole
  // rest and leaves it empty, which ends the loop.
  for (size_t comma; !rest.empty();
       rest = comma == std::string::npos ? "" : rest.substr(comma + 2)) {
    comma = rest.find(", ");
    const std::string name = rest.substr(0, comma);
    // Three bytes mean exactly one single-byte character between the marks. Anything longer must
    // be in the map, or it counts as unknown.
    if (name.size() == 3 && name.front() == '`' && name.back() == '`') {
      keys.push_back({Key::Rune, char32_t(name[1]), Mod::None});
    } else if (auto known = kNames.find(name); known != kNames.end()) {
      keys.push_back(known->second);
    } else {
      // Records a failure and goes on, so one run shows every unknown name in the cell.
      ADD_FAILURE() << "unknown key name '" << name << "' in '" << cell << "'";
    }
  }
  return keys;
}

TEST(CommandTableTest, TheReadmesKeyTableIsTheTables) {
  std::vector<std::string> expected;
  for (const Command& command : Commands()) {
    if (command.readmeKeys.empty()) continue;
    // Rebuilds the row exactly as the README must have it, spaces included. The comparison below
    // is ordered, so the rows must also follow the order of the table.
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
      // Compares addresses and not contents, so the key must lead to this very row and not to
      // another with the same text. The assertion before it also protects the message, which reads
      // `found`.
      EXPECT_EQ(found, &command) << command.readmeKeys << " names a key of " << found->help;
    }
  }
}

// The same key may serve two scopes: "q" quits in the panes and closes the help. Within one scope
// a repeat is an error, even inside a single command, because each key is recorded as soon as it
// has been checked.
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

// The help's key field ("j,↓", "PgDn,Ctrl-F") names exactly the keys of its command.
TEST(CommandTableTest, TheHelpListsEveryBinding) {
  // The arrows take several bytes in UTF-8, so they need entries here; the single-character rule
  // below works on one byte. The transparent std::less<> allows a lookup by string_view without
  // building a string.
  static const std::map<std::string, KeyEvent, std::less<>> kNames = {
      {"Enter", {Key::Enter, 0, Mod::None}},    {"Space", {Key::Rune, U' ', Mod::None}},
      {"Tab", {Key::Tab, 0, Mod::None}},        {"Delete", {Key::Delete, 0, Mod::None}},
      {"↓", {Key::Down, 0, Mod::None}},         {"↑", {Key::Up, 0, Mod::None}},
      {"←", {Key::Left, 0, Mod::None}},         {"→", {Key::Right, 0, Mod::None}},
      {"Home", {Key::Home, 0, Mod::None}},      {"End", {Key::End, 0, Mod::None}},
      {"PgDn", {Key::PageDown, 0, Mod::None}},  {"PgUp", {Key::PageUp, 0, Mod::None}},
      {"Ctrl-F", {Key::Rune, U'f', Mod::Ctrl}}, {"Ctrl-B", {Key::Rune, U'b', Mod::Ctrl}},
      {"Ctrl-R", {Key::Rune, U'r', Mod::Ctrl}}, {"Escape", {Key::Escape, 0, Mod::None}},
  };
  for (const Command& command : Commands()) {
    // Every row needs help keys, whereas the README keys may be empty.
    ASSERT_FALSE(command.helpKeys.empty()) << command.readme << " is missing from the help";
    std::vector<KeyEvent> named;
    std::string_view rest = command.helpKeys;
    while (!rest.empty()) {
      // A "," alone is no separator: it would be the key itself.
      const size_t comma = rest.find(',', 1);
      // For "j,↓" the comma is at 1, so the name is "j" and the rest "↓". For a field that is just
      // "," the search from 1 finds nothing and the name is the comma itself.
      const std::string_view name = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
      // Ctrl-C ends the program before any pane sees it: the help names it, no row binds it.
      if (name == "Ctrl-C") continue;
      if (auto known = kNames.find(name); known != kNames.end()) {
        named.push_back(known->second);
      } else if (name.size() == 1) {
        named.push_back({Key::Rune, char32_t(name[0]), Mod::None});
      } else {
        ADD_FAILURE() << "unknown key name '" << name << "' in '" << command.helpKeys << "'";
      }
    }
    // Compares in order as well, so the help must name the keys in the sequence in which the
    // command holds them.
    EXPECT_EQ(named, command.keys) << command.helpKeys;
  }
}

TEST(CommandTableTest, EveryCommandDoesSomething) {
  for (const Command& command : Commands()) {
    // The action holds either a function or something else. A function must not be empty, since
    // calling an empty one would throw; the other kind is allowed in the scope of the panes only.
    if (const auto* run = std::get_if<CommandFunc>(&command.action)) {
      EXPECT_TRUE(bool(*run)) << command.help;
    } else {
      // The help scrolls by the panes' motions: it has none of its own.
      EXPECT_EQ(command.scope, Scope::Panes) << command.help;
    }
  }
}

// One key press and what it should find. The same key may appear once per scope with different
// results.
struct KeyCase {
  const char* key;  // as tui::ParseKeys reads it
  Scope scope;
  const char* help;  // the command's help line; null: no command
};

// Names the scope for the help only, so a failing case reads "q in the help" or just "q".
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.key << (c.scope == Scope::Help ? " in the help" : "");
}

class KeyMatching : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMatching, KeysMatchWithTheirModifiers) {
  const KeyCase& c = GetParam();
  std::string error;
  const std::vector<KeyEvent> keys = tui::ParseKeys(c.key, &error);
  // A case must describe a single key. If the notation cannot be read, the parser's error is shown
  // instead of a misleading lookup result.
  ASSERT_EQ(keys.size(), 1u) << error;
  const Command* found = FindCommand(keys[0], c.scope);
  if (c.help == nullptr) {
    // The message is evaluated only when the check fails, and then `found` is not null.
    EXPECT_EQ(found, nullptr) << "runs " << found->help;
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->help, c.help);
  }
}

// Modifiers are part of the match: "f" filters, Ctrl with f pages down, and Alt with f does
// nothing. Several keys may share a command, as "D" and Delete do. Escape and "x" show that the
// scope decides too: Escape works only in the help, "x" only in the panes.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMatching,
    ::testing::Values(
        KeyCase{"x", Scope::Panes, "Toggle complete"}, KeyCase{"<c-x>", Scope::Panes, nullptr},
        KeyCase{"<a-x>", Scope::Panes, nullptr}, KeyCase{"D", Scope::Panes, "Delete task"},
        KeyCase{"<a-d>", Scope::Panes, nullptr}, KeyCase{"<a-D>", Scope::Panes, nullptr},
        KeyCase{"<del>", Scope::Panes, "Delete task"}, KeyCase{"<c-del>", Scope::Panes, nullptr},
        KeyCase{"u", Scope::Panes, "Undo"}, KeyCase{"<c-u>", Scope::Panes, nullptr},
        KeyCase{"q", Scope::Panes, "Quit"}, KeyCase{"<c-q>", Scope::Panes, nullptr},
        KeyCase{"<a-q>", Scope::Panes, nullptr}, KeyCase{"j", Scope::Panes, "Next task"},
        KeyCase{"<c-j>", Scope::Panes, nullptr}, KeyCase{"<down>", Scope::Panes, "Next task"},
        KeyCase{"<s-down>", Scope::Panes, nullptr}, KeyCase{"<c-down>", Scope::Panes, nullptr},
        KeyCase{"<home>", Scope::Panes, "First task"}, KeyCase{"<a-g>", Scope::Panes, nullptr},
        KeyCase{"<c-f>", Scope::Panes, "Page down"}, KeyCase{"f", Scope::Panes, "Filter list"},
        KeyCase{"<a-f>", Scope::Panes, nullptr}, KeyCase{"<c-b>", Scope::Panes, "Page up"},
        KeyCase{"l", Scope::Panes, "Scroll right"}, KeyCase{"<c-l>", Scope::Panes, nullptr},
        KeyCase{"r", Scope::Panes, "Redo"}, KeyCase{"<c-r>", Scope::Panes, "Redo"},
        KeyCase{"<a-r>", Scope::Panes, nullptr},
        KeyCase{"<space>", Scope::Panes, "Copy to day list"},
        KeyCase{"<c-space>", Scope::Panes, nullptr}, KeyCase{"<ret>", Scope::Panes, "Edit task"},
        KeyCase{"<a-ret>", Scope::Panes, nullptr}, KeyCase{"<s-tab>", Scope::Panes, nullptr},
        KeyCase{"<esc>", Scope::Panes, nullptr}, KeyCase{"<esc>", Scope::Help, "Close help"},
        KeyCase{"q", Scope::Help, "Close help"}, KeyCase{"<c-q>", Scope::Help, nullptr},
        KeyCase{"x", Scope::Help, nullptr}));

}  // namespace
}  // namespace tvk
