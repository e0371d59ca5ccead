// A small program that drives TerminalScreen directly, for the tests of the terminal backend.
//
//   tui_probe [--mouse] [--cursor=X,Y] [STYLE:TEXT ...]
//
// Each STYLE:TEXT argument is drawn on its own row from the top: STYLE is a comma-separated
// list of fg=N, bg=N (palette entries), fg=#RRGGBB, bg=#RRGGBB, bold, italic, underline,
// reverse, or empty; TEXT is drawn as it is, control bytes included.
//
// Below them, the row "size WxH events N", and the last six events as text at the bottom of
// the screen, the newest last: "key j", "key c-x", "key up", "mouse press left 3,4",
// "paste hello", "resize 60x20", "wake".
//
// Keys: q quits (exit status 0, then "bye" on the normal screen); ! raises SIGSEGV; ^ calls
// abort(); w posts a WakeEvent from another thread; m switches mouse reporting; Ctrl-Z
// suspends.
// Every other key is only echoed. SIGTERM and the like are left to the backend.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tui/painter.h"
#include "tui/terminal_screen.h"

namespace {

using tui::Attr;
using tui::Color;
using tui::Style;

struct Line {
  Style style;
  std::string text;
};

std::optional<Color> ParseColor(std::string_view v) {
  if (v.size() == 7 && v[0] == '#') {
    unsigned long rgb = std::strtoul(std::string(v.substr(1)).c_str(), nullptr, 16);
    return Color::Rgb(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
  }
  if (v.empty()) return std::nullopt;
  return Color::Palette(uint8_t(std::atoi(std::string(v).c_str())));
}

Line ParseLine(std::string_view arg) {
  Line line;
  size_t colon = arg.find(':');
  if (colon == std::string_view::npos) {
    line.text = arg;
    return line;
  }
  line.text = arg.substr(colon + 1);
  std::string_view styleWords = arg.substr(0, colon);
  while (!styleWords.empty()) {
    size_t comma = styleWords.find(',');
    std::string_view item = styleWords.substr(0, comma);
    styleWords = comma == std::string_view::npos ? std::string_view() : styleWords.substr(comma + 1);
    if (item.rfind("fg=", 0) == 0) {
      if (auto c = ParseColor(item.substr(3))) line.style.fg = *c;
    } else if (item.rfind("bg=", 0) == 0) {
      if (auto c = ParseColor(item.substr(3))) line.style.bg = *c;
    } else if (item == "bold") {
      line.style.attrs = line.style.attrs | Attr::Bold;
    } else if (item == "italic") {
      line.style.attrs = line.style.attrs | Attr::Italic;
    } else if (item == "underline") {
      line.style.attrs = line.style.attrs | Attr::Underline;
    } else if (item == "reverse") {
      line.style.attrs = line.style.attrs | Attr::Reverse;
    }
  }
  return line;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

std::string KeyName(tui::Key key) {
  using tui::Key;
  if (key >= Key::F1 && key <= Key::F12) return "f" + std::to_string(int(key) - int(Key::F1) + 1);
  static const std::vector<std::pair<Key, std::string>> names = {
      {Key::Enter, "enter"}, {Key::Tab, "tab"},     {Key::Backtab, "s-tab"}, {Key::Backspace, "bs"},
      {Key::Escape, "esc"},  {Key::Delete, "del"},  {Key::Insert, "ins"},    {Key::Up, "up"},
      {Key::Down, "down"},   {Key::Left, "left"},   {Key::Right, "right"},   {Key::Home, "home"},
      {Key::End, "end"},     {Key::PageUp, "pgup"}, {Key::PageDown, "pgdn"},
  };
  for (const auto& [k, name] : names) {
    if (k == key) return name;
  }
  return "key" + std::to_string(int(key));
}

std::string Describe(const tui::Event& event) {
  using namespace tui;
  if (const auto* k = std::get_if<KeyEvent>(&event)) {
    std::string mods;
    if (Has(k->mods, Mod::Ctrl)) mods += "c-";
    if (Has(k->mods, Mod::Alt)) mods += "a-";
    if (Has(k->mods, Mod::Shift)) mods += "s-";
    return "key " + mods + (k->key == Key::Rune ? Utf8(k->ch) : KeyName(k->key));
  }
  if (const auto* m = std::get_if<MouseEvent>(&event)) {
    static const char* actions[] = {"press", "release", "move", "click", "doubleclick", "wheel"};
    static const char* buttons[] = {"none", "left", "middle", "right", "up", "down"};
    return std::string("mouse ") + actions[int(m->action)] + " " + buttons[int(m->button)] + " " +
           std::to_string(m->x) + "," + std::to_string(m->y);
  }
  if (const auto* p = std::get_if<PasteEvent>(&event)) {
    std::string shown;
    for (char c : p->text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "paste " + shown;
  }
  if (const auto* r = std::get_if<ResizeEvent>(&event)) {
    return "resize " + std::to_string(r->size.width) + "x" + std::to_string(r->size.height);
  }
  return "wake";
}

constexpr int kLoggedEvents = 6;

void Draw(tui::TerminalScreen& screen, const std::vector<Line>& lines,
          const std::deque<std::string>& log, int eventCount) {
  tui::Surface& surface = screen.surface();
  surface.Clear();
  tui::Painter painter(surface);
  int y = 0;
  for (const Line& line : lines) painter.Text(0, y++, line.text, line.style);
  tui::Size size = screen.size();
  painter.Text(0, y,
               "size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                   " events " + std::to_string(eventCount),
               Style{});
  int row = size.height - int(log.size());
  for (const std::string& entry : log) painter.Text(0, row++, entry, Style{});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Line> lines;
  bool mouse = false;
  std::optional<std::pair<int, int>> cursor;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--mouse") {
      mouse = true;
    } else if (arg.rfind("--cursor=", 0) == 0) {
      int x = 0, y = 0;
      if (std::sscanf(argv[i] + 9, "%d,%d", &x, &y) == 2) cursor = std::pair{x, y};
    } else {
      lines.push_back(ParseLine(arg));
    }
  }

  tui::TerminalScreen screen;
  if (std::optional<std::string> failure = screen.Init()) {
    std::fprintf(stderr, "tui_probe: %s\n", failure->c_str());
    return 3;
  }
  screen.EnableMouse(mouse);
  if (cursor) screen.ShowCursor(cursor->first, cursor->second);

  std::deque<std::string> log;
  int eventCount = 0;
  while (true) {
    Draw(screen, lines, log, eventCount);
    screen.Show();
    std::optional<tui::Event> event = screen.PollEvent(std::chrono::hours(24 * 365));
    if (!event) continue;
    ++eventCount;
    log.push_back(Describe(*event));
    if (log.size() > kLoggedEvents) log.pop_front();
    const auto* key = std::get_if<tui::KeyEvent>(&*event);
    if (key && key->key == tui::Key::Rune && key->ch == U'z' && key->mods == tui::Mod::Ctrl) {
      screen.Suspend();
      continue;
    }
    if (!key || key->key != tui::Key::Rune || key->mods != tui::Mod::None) continue;
    if (key->ch == U'q') break;
    if (key->ch == U'!') raise(SIGSEGV);
    if (key->ch == U'^') std::abort();
    if (key->ch == U'm') {
      mouse = !mouse;
      screen.EnableMouse(mouse);
    }
    if (key->ch == U'w') {
      std::thread poster([&screen] { screen.PostEvent(tui::WakeEvent{}); });
      poster.join();
    }
  }
  screen.Fini();
  std::printf("bye\n");
  return 0;
}
