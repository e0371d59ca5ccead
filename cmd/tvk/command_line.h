#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tvk {

// What a well-formed command line asks for.
struct CommandLineOptions {
  bool showVersion = false;  // -v, --version
  bool showHelp = false;     // -h, --help
  // The positional argument, or empty: the store resolves the directory itself then.
  std::string todoDir;

  bool operator==(const CommandLineOptions&) const = default;
};

// A command line that ends the program before start-up: the usage text is written after
// `message` (one line, or empty), then the program exits with `exitStatus`.
struct CommandLineStop {
  int exitStatus = 0;
  std::string message;

  bool operator==(const CommandLineStop&) const = default;
};

using ParsedCommandLine = std::variant<CommandLineOptions, CommandLineStop>;

// Parses the arguments after the program name. Options come before the positional argument,
// by short or long name with one or two dashes and an optional "=value"; "--" ends them, and
// a lone "-" or "" is positional. An unknown option, a malformed one, a value that is no
// truth word or a second positional argument stops with status 2.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

// The usage text, whole. Its eighth line names the todo directory.
std::string UsageText(std::string_view programName, std::string_view todoDir);

// The first five lines of the usage text, those before the default directory is named: all
// of it that is shown when the todo directory cannot be resolved.
std::string UsageOpening(std::string_view programName);

// Writes the usage text after `message` (one line, or empty), and gives `exitStatus`: to
// standard output when that is 0 (the usage was asked for), else to standard error. The directory
// it names is the one the environment resolves to, which is created when missing; when that fails,
// the usage's opening is written, the reason is logged and the status is 1.
int PrintUsage(std::string_view programName, std::string_view message, int exitStatus);

// The whole entry: parses, answers -v, -h and errors itself, otherwise hands the todo
// directory to the start-up. Gives the exit status.
int RunCommandLine(std::string_view programName, std::span<const std::string> args);

}  // namespace tvk
