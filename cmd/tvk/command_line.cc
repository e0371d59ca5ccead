#include "cmd/tvk/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "cmd/tvk/startup.h"
#include "tasks/file_ops.h"
#include "tasks/quote_bytes.h"
#include "tasks/result.h"
#include "tovik/locations.h"
#include "tovik/logger.h"
#include "tovik/quote.h"
#include "tvk/version.h"

namespace tvk {
namespace {

struct BoolOption {
  std::string_view name;
  std::string_view longName;  // the same option, as most programs spell it
  std::string_view help;
};

// The program's options, in the order of their values in ParsedOptions.
constexpr std::array<BoolOption, 2> kOptions = {{
    {"v", "version", "print version and exit"},
    {"h", "help", "print help and exit"},
}};
constexpr size_t kVersionOption = 0;
constexpr size_t kHelpOption = 1;

std::optional<size_t> FindOption(std::string_view name) {
  for (size_t i = 0; i < kOptions.size(); ++i) {
    if (kOptions[i].name == name || kOptions[i].longName == name) return i;
  }
  return std::nullopt;
}

std::optional<bool> ParseTruthWord(std::string_view word) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  if (std::ranges::find(kTrue, word) != kTrue.end()) return true;
  if (std::ranges::find(kFalse, word) != kFalse.end()) return false;
  return std::nullopt;
}

CommandLineStop Misuse(std::string message) {
  return CommandLineStop{2, std::move(message)};
}

// One line per option in the order of the names: two blanks, the short and the long name, a
// tab, the help.
std::string OptionListing() {
  std::array<BoolOption, kOptions.size()> sorted = kOptions;
  std::ranges::sort(sorted, {}, &BoolOption::name);
  std::string listing;
  for (const BoolOption& option : sorted) {
    listing += "  -";
    listing += option.name;
    listing += ", --";
    listing += option.longName;
    listing += '\t';
    listing += option.help;
    listing += '\n';
  }
  return listing;
}

// Before start-up there is nowhere else to report a failing output.
void WriteOut(int fd, std::string_view text) {
  (void)tasks::WriteAll(fd, text);
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
  std::array<bool, kOptions.size()> values{};
  size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next];
    // "", "-" and anything without a leading dash start the positional arguments.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) {  // "--" ends the options and is itself dropped.
        ++next;
        break;
      }
    }
    std::string_view name = std::string_view(arg).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return Misuse("bad flag syntax: " + tasks::EscapeControls(arg));
    }
    ++next;
    std::optional<std::string_view> value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const std::optional<size_t> option = FindOption(name);
    // The message stays one line, whatever the argument holds.
    if (!option) return Misuse("flag provided but not defined: -" + tasks::EscapeControls(name));
    bool on = true;
    if (value) {
      const std::optional<bool> truth = ParseTruthWord(*value);
      if (!truth) {
        return Misuse("invalid boolean value " + tovik::Quote(*value) + " for -" +
                      std::string(name) + ": parse error");
      }
      on = *truth;
    }
    values[*option] = on;
  }

  // One directory at most: a second one would otherwise be dropped without a word.
  if (args.size() - next > 1) {
    return Misuse("unexpected argument after TODO_DIR: " + tovik::Quote(args[next + 1]));
  }
  CommandLineOptions options;
  options.showVersion = values[kVersionOption];
  options.showHelp = values[kHelpOption];
  if (next < args.size()) options.todoDir = args[next];
  return options;
}

std::string UsageOpening(std::string_view programName) {
  std::string opening = "Usage: ";
  opening += programName;
  opening +=
      " [options] [TODO_DIR]\n"
      "\n"
      "TODO_DIR (optional) should contain a 'todo.txt' file, and the day lists will\n"
      "be put in an 'exec/' directory in TODO_DIR. If not specified on the command line\n"
      "the TODO_DIR environment variable will be used. If that's not set it will default\n";
  return opening;
}

std::string UsageText(std::string_view programName, std::string_view todoDir) {
  std::string text = UsageOpening(programName);
  text +=
      "to ~/.todo.\n"
      "\n"
      "TODO_DIR is currently ";
  text += tovik::Quote(todoDir);
  text +=
      "\n"
      "\n"
      "Options:\n";
  text += OptionListing();
  return text;
}

int PrintUsage(std::string_view programName, std::string_view message, int exitStatus) {
  std::string text(message);
  if (!text.empty()) text += '\n';
  // Usage that was asked for is the program's output (so that it can be paged); after a
  // mistake it explains the error, beside it.
  const int fd = exitStatus == 0 ? STDOUT_FILENO : STDERR_FILENO;
  // Never the command line's directory: the usage shows what the environment resolves to.
  const tasks::Result<std::string> todoDir = tovik::GetMainDir("");
  if (!todoDir) {
    WriteOut(fd, text + UsageOpening(programName));
    tovik::Log(todoDir.error().message);
    return 1;
  }
  WriteOut(fd, text + UsageText(programName, *todoDir));
  return exitStatus;
}

int RunCommandLine(std::string_view programName, std::span<const std::string> args) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (const auto* stop = std::get_if<CommandLineStop>(&parsed)) {
    return PrintUsage(programName, stop->message, stop->exitStatus);
  }
  const auto& options = std::get<CommandLineOptions>(parsed);
  // The version wins over help, and neither looks at any directory beyond the usage's own.
  if (options.showVersion) {
    WriteOut(STDOUT_FILENO, std::string(Version) + "\n");
    return 0;
  }
  if (options.showHelp) return PrintUsage(programName, "", 0);
  return RunStartup(options.todoDir);
}

}  // namespace tvk
