#include "bench/todo_generator.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tvk::bench {
namespace {

// splitmix64: tiny, fast, and the same sequence everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  // The state moves on by a fixed odd step and wraps at 64 bits; the shifts and multiplications
  // scramble only the copy that is returned, not the state.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. bound-1
  size_t Below(size_t bound) { return size_t(Next() % bound); }
  // True with the given chance in percent.
  bool Percent(unsigned chance) { return Below(100) < chance; }
  template <typename Array>
  std::string_view Pick(const Array& words) {
    // The list must not be empty, as Below takes the remainder by its size.
    return words[Below(words.size())];
  }

 private:
  uint64_t state_;
};

// Order matters here: Description draws its first word from the first 28 entries, "call" to
// "refactor", so a new verb belongs among them and that 28 must change with it.
constexpr std::array<std::string_view, 160> kWords = {
    "call",      "email",    "buy",      "fix",        "write",     "review",    "plan",
    "book",      "pay",      "send",     "check",      "update",    "clean",     "order",
    "schedule",  "prepare",  "finish",   "read",       "draft",     "ask",       "return",
    "renew",     "cancel",   "organise", "backup",     "test",      "deploy",    "refactor",
    "the",       "a",        "for",      "with",       "about",     "before",    "after",
    "and",       "to",       "from",     "on",         "at",        "of",        "new",
    "old",       "weekly",   "monthly",  "quarterly",  "annual",    "urgent",    "small",
    "report",    "invoice",  "receipt",  "contract",   "meeting",   "notes",     "slides",
    "budget",    "taxes",    "passport", "insurance",  "car",       "bike",      "garden",
    "kitchen",   "roof",     "window",   "door",       "printer",   "laptop",    "phone",
    "server",    "database", "backups",  "release",    "branch",    "tests",     "docs",
    "manual",    "website",  "blog",     "post",       "photos",    "album",     "tickets",
    "flight",    "hotel",    "train",    "dentist",    "doctor",    "vet",       "school",
    "teacher",   "parents",  "mom",      "dad",        "sister",    "brother",   "friends",
    "neighbour", "landlord", "bank",     "accountant", "lawyer",    "plumber",   "electrician",
    "groceries", "milk",     "bread",    "coffee",     "tea",       "apples",    "rice",
    "batteries", "light",    "bulbs",    "paint",      "screws",    "gift",      "card",
    "birthday",  "party",    "dinner",   "lunch",      "trip",      "holiday",   "weekend",
    "project",   "proposal", "feedback", "interview",  "candidate", "team",      "customer",
    "supplier",  "quote",    "shipment", "package",    "delivery",  "address",   "password",
    "account",   "settings", "config",   "logs",       "alerts",    "dashboard", "metrics",
    "issue",     "ticket",   "bug",      "feature",    "roadmap",   "agenda",    "minutes",
    "summary",   "chapter",  "outline",  "thesis",     "paper",
};

// Non-ASCII words: accented Latin, German, Cyrillic, Greek, Chinese, Japanese, Korean and
// emoji (single code points, skin tones, joined sequences and flags), so that decoding and
// drawing meet multi-byte and double-width text.
constexpr std::array<std::string_view, 40> kForeignWords = {
    "café",
    "naïve",
    "résumé",
    "crème brûlée",
    "Größe",
    "Straße",
    "Bürgeramt",
    "Müller",
    "señor",
    "año",
    "São Paulo",
    "Zürich",
    "Ελλάδα",
    "ταξίδι",
    "Москва",
    "встреча",
    "отчёт",
    "会议",
    "报告",
    "北京",
    "買い物",
    "東京",
    "メール",
    "ラーメン",
    "회의",
    "서울",
    "🚀",
    "✅",
    "🎉",
    "👍🏽",
    "👨‍👩‍👧",
    "🇩🇪",
    "☕",
    "📅 plan",
    "🔥 hot",
    "Ärger",
    "Œuvre",
    "fiancée",
    "Łódź",
    "İstanbul",
};

constexpr std::array<std::string_view, 24> kContexts = {
    "home",   "work",    "phone",   "email",     "errands", "computer", "office", "car",
    "online", "weekend", "waiting", "someday",   "garden",  "kitchen",  "store",  "bank",
    "café",   "会社",    "家",      "téléphone", "büro",    "💻",        "lab",    "meeting",
};

constexpr std::array<std::string_view, 30> kProjects = {
    "Garden",   "Taxes",   "House",   "Renovation", "Website",     "Blog",
    "Thesis",   "Wedding", "Holiday", "Car",        "Health",      "Fitness",
    "Finance",  "Kids",    "School",  "Release",    "Migration",   "Backend",
    "Frontend", "Infra",   "Hiring",  "Onboarding", "Budget",      "Moving",
    "Reading",  "Music",   "Photos",  "Family",     "Übersetzung", "旅行",
};

constexpr std::array<std::string_view, 6> kTagKeys = {"id", "ref", "t", "rec", "h", "link"};

// Years run from 2015 to 2025. Days stop at 28, so the date exists in whichever month is drawn.
std::string DateText(Random& random) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", int(2015 + random.Below(11)),
                int(1 + random.Below(12)), int(1 + random.Below(28)));
  return buffer;
}

// The value's form depends on the key. The last branch takes whatever key has no branch of its
// own, so a key added to kTagKeys alone would get a link as its value.
std::string TagText(Random& random) {
  const std::string_view key = random.Pick(kTagKeys);
  std::string tag(key);
  tag += ':';
  if (key == "id") {
    tag += std::to_string(random.Below(100000));
  } else if (key == "ref") {
    tag += "TKT-" + std::to_string(1000 + random.Below(9000));
  } else if (key == "t") {
    tag += DateText(random);
  } else if (key == "rec") {
    tag += "+" + std::to_string(1 + random.Below(4)) + "w";
  } else if (key == "h") {
    tag += "1";
  } else {
    tag += "https://example.org/item/" + std::to_string(random.Below(1000000));
  }
  return tag;
}

std::string Description(Random& random) {
  const size_t words = 3 + random.Below(10);
  const bool foreign = random.Below(3) == 0;
  // An index equal to the word count is never reached by the loop, which stands for no foreign
  // word. Otherwise this one position is sure to be foreign, and the others are with a chance of
  // 10%.
  const size_t foreignAt = foreign ? random.Below(words) : words;
  std::string text;
  for (size_t i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    if (i == foreignAt || (foreign && random.Percent(10))) {
      text += random.Pick(kForeignWords);
    } else if (i == 0) {
      // Descriptions start with a verb, as most todo lines do.
      text += kWords[random.Below(28)];
    } else {
      text += random.Pick(kWords);
    }
  }
  // A number now and then makes repeated word choices rare.
  if (random.Percent(30)) text += " " + std::to_string(random.Below(500));
  return text;
}

// Words lifted out of a description: contexts, projects and tags.
std::vector<std::string> Markers(Random& random, bool completed) {
  std::vector<std::string> markers;
  // Running totals in percent: the index of the first entry above the roll is the number of
  // markers. A roll of 75 passes 30 and 70 and stops at 90, giving two contexts; the shares are
  // 30, 40, 20 and 10% for none to three. The closing 100 ends the search inside the array, as a
  // roll is at most 99.
  static constexpr unsigned kContextChance[] = {30, 70, 90, 100};
  static constexpr unsigned kProjectChance[] = {40, 85, 100};
  const unsigned contextRoll = unsigned(random.Below(100));
  size_t contexts = 0;
  while (contextRoll >= kContextChance[contexts]) ++contexts;
  const unsigned projectRoll = unsigned(random.Below(100));
  size_t projects = 0;
  while (projectRoll >= kProjectChance[projects]) ++projects;
  // Picks are independent, so a line can name the same context twice.
  for (size_t i = 0; i < contexts; ++i)
    markers.push_back("@" + std::string(random.Pick(kContexts)));
  for (size_t i = 0; i < projects; ++i)
    markers.push_back("+" + std::string(random.Pick(kProjects)));
  const size_t tags = random.Percent(35) ? 1 + random.Below(2) : 0;
  for (size_t i = 0; i < tags; ++i) markers.push_back(TagText(random));
  if (random.Percent(completed ? 10 : 25)) markers.push_back("due:" + DateText(random));
  // Only completed tasks carry a priority as a tag; TaskLine gives the "(A) " form to open ones
  // alone.
  if (completed && random.Percent(20)) {
    markers.push_back("pri:" + std::string(1, char('A' + random.Below(5))));
  }
  return markers;
}

// Most markers follow the description; some stand inside it ("call @mom about +Party").
std::string Body(Random& random, const std::string& description, bool completed) {
  std::vector<std::string> markers = Markers(random, completed);
  std::string body = description;
  for (const std::string& marker : markers) {
    if (random.Percent(15)) {
      // The search starts at a random byte, so the body must not be empty. With "call mom now" and
      // a start of 2 the space at 4 is found, and "@home" gives "call @home mom now". A start
      // behind the last space finds none, and the marker is appended below.
      const size_t space = body.find(' ', random.Below(body.size()));
      if (space != std::string::npos) {
        body.insert(space, " " + marker);
        continue;
      }
    }
    body += ' ';
    body += marker;
  }
  return body;
}

// Builds the line from front to back, as the format fixes the order: "x " and a completion date,
// or a priority, then the creation date, then the body. A completed line can hold two dates, one
// or none.
std::string TaskLine(Random& random, const std::vector<std::string>& recurring) {
  const bool completed = random.Percent(40);
  std::string line;
  if (completed) {
    line += "x ";
    if (random.Percent(90)) line += DateText(random) + " ";
  } else if (random.Percent(35)) {
    line += "(" + std::string(1, char('A' + random.Below(5))) + ") ";
  }
  if (random.Percent(75)) line += DateText(random) + " ";
  // Just the chosen side draws. A recurring description gets fresh dates and markers, so its lines
  // share their words but seldom the whole line.
  const std::string description =
      random.Percent(3) ? recurring[random.Below(recurring.size())] : Description(random);
  line += Body(random, description, completed);
  return line;
}

// A line of blanks, tabs or "\r" alone is no task, and a comment may be indented. Completed tasks
// do count.
bool IsTaskLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && line[first] != '#';
}

// Calls fn(line) for every line of the text, without its "\n".
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
  // "a\n\nb" gives "a", "" and "b"; a final "\n" adds no empty line after it. The views point into
  // the text, so they hold only as long as it does.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    fn(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string GenerateMainList(size_t taskCount, uint64_t seed) {
  // The count is part of the seed, so a short list is not the beginning of a longer one.
  Random random(seed * 0x2545F4914F6CDD1Dull + taskCount);
  // Chores that come back: the same description on many lines.
  std::vector<std::string> recurring;
  for (int i = 0; i < 300; ++i) recurring.push_back(Description(random));

  std::string list = "# todo.txt\n";
  // An estimate of 96 bytes a line, to spare copying while the list grows; longer text still fits,
  // as the string grows by itself.
  list.reserve(taskCount * 96);
  for (size_t i = 0; i < taskCount; ++i) {
    // Blank lines (0.2%) and comments (0.3%) come on top of the tasks, so the list has more lines
    // than taskCount but exactly that many task lines.
    if (random.Below(1000) < 2) list += "\n";
    if (random.Below(1000) < 3) list += "# " + Description(random) + "\n";
    list += TaskLine(random, recurring);
    list += '\n';
  }
  return list;
}

std::string GenerateDayList(const std::string& mainList, size_t taskCount) {
  // Views into mainList, copied only when a line is chosen.
  std::vector<std::string_view> open;
  ForEachLine(mainList, [&](std::string_view line) {
    if (IsTaskLine(line) && !line.starts_with("x ")) open.push_back(line);
  });
  std::string day;
  if (open.empty()) return day;
  const size_t count = std::min(taskCount, open.size());
  for (size_t i = 0; i < count; ++i) {
    // Multiplying before dividing spreads the picks to the end: 4 out of 10 open tasks are numbers
    // 0, 2, 5 and 7, where a step rounded down first would give 0, 2, 4 and 6. As count is at most
    // the number of open tasks, no position is taken twice.
    day += open[i * open.size() / count];
    day += '\n';
  }
  return day;
}

size_t CountTaskLines(const std::string& list) {
  size_t count = 0;
  ForEachLine(list, [&](std::string_view line) { count += IsTaskLine(line) ? 1 : 0; });
  return count;
}

}  // namespace tvk::bench
