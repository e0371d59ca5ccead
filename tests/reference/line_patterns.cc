#include "tests/reference/line_patterns.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tasks_reference {
namespace {

// RE2's own \s, \d and \w differ by engine version and encoding in small ways (vertical tab,
// Unicode classes), so each one is written out as the exact byte set the format means.
constexpr char kSpace[] = "[\\t\\n\\f\\r ]";
constexpr char kNonSpace[] = "[^\\t\\n\\f\\r ]";
constexpr char kDigit[] = "[0-9]";
constexpr char kWord[] = "[0-9A-Za-z_]";

// Replaces the shorthand classes \s, \S, \d and \w of a pattern written in the usual
// notation with their spelled-out sets; inside brackets the set is inlined without its
// own brackets.
std::string SpellOutClasses(const std::string& pattern) {
  std::string out;
  bool in_brackets = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char next = pattern[++i];
      std::string set;
      switch (next) {
        case 's':
          set = kSpace;
          break;
        case 'S':
          set = kNonSpace;
          break;
        case 'd':
          set = kDigit;
          break;
        case 'w':
          set = kWord;
          break;
        default:
          out += c;
          out += next;
          continue;
      }
      if (in_brackets) {
        if (next == 'S') std::abort();  // a negated set cannot be inlined; not needed here
        set = set.substr(1, set.size() - 2);
      }
      out += set;
      continue;
    }
    if (c == '[') in_brackets = true;
    if (c == ']') in_brackets = false;
    out += c;
  }
  return out;
}

RE2::Options ByteOptions() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_log_errors(false);
  return options;
}

// A pattern that fails to compile is a programming error, found by the first test run.
void MustCompile(const RE2& re) {
  if (!re.ok()) {
    std::fprintf(stderr, "line pattern %s: %s\n", re.pattern().c_str(), re.error().c_str());
    std::abort();
  }
}

LinePatterns CompileLinePatterns() {
  const RE2::Options options = ByteOptions();
  return LinePatterns{
      RE2(SpellOutClasses(R"(^x\s+)"), options),
      RE2(SpellOutClasses(R"(^x\s*(\d{4}-\d{2}-\d{2})\s+)"), options),
      RE2(SpellOutClasses(R"(^(x|x \d{4}-\d{2}-\d{2}|)\s*\(([A-Z])\)\s+)"), options),
      RE2(SpellOutClasses(R"(^(\([A-Z]\)|x \d{4}-\d{2}-\d{2} \([A-Z]\)|x \([A-Z]\)|)"
                          R"(x \d{4}-\d{2}-\d{2}|)\s*(\d{4}-\d{2}-\d{2})\s+)"),
          options),
      RE2(SpellOutClasses(R"((^|\s+)@(\S+))"), options),
      RE2(SpellOutClasses(R"((^|\s+)\+(\S+))"), options),
      RE2(SpellOutClasses(R"((^|\s+)([\w-]+):(\w\S*))"), options),
  };
}

}  // namespace

const LinePatterns& GetLinePatterns() {
  static const LinePatterns patterns = CompileLinePatterns();
  static const bool all_compiled = [] {
    for (const RE2* re :
         {&patterns.completion, &patterns.completionDate, &patterns.priority,
          &patterns.creationDate, &patterns.context, &patterns.project, &patterns.tag}) {
      MustCompile(*re);
    }
    return true;
  }();
  (void)all_compiled;
  return patterns;
}

}  // namespace tasks_reference
