#include "tui/terminal_screen.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <utf8proc.h>
#include <wchar.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "tui/terminal_input.h"
#include "tui/terminal_signals.h"
#include "tui/terminal_type.h"
#include "tui/write_all.h"

namespace tui {
namespace {

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// Terminfo strings may ask for a delay after them, as $<5>: curses waits when it sends them,
// but bytes that we write ourselves would show the request as text. Terminals that still need
// such delays are long gone, so the requests are dropped.
std::string WithoutDelays(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    size_t at = text.find("$<");
    size_t end = at == std::string_view::npos ? at : text.find('>', at);
    if (end == std::string_view::npos) break;
    out.append(text.substr(0, at));
    text.remove_prefix(end + 1);
  }
  out.append(text);
  return out;
}

// A terminfo string capability, or nothing when the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutDelays(value);
}

// A terminfo string capability with its parameters filled in, or nothing.
std::string Parameterised(const char* name, int p1, int p2 = 0) {
  std::string format = Capability(name);
  if (format.empty()) return {};
  const char* filled = tiparm(format.c_str(), p1, p2);
  return filled ? WithoutDelays(filled) : std::string();
}

// A stream over a copy of fd; nothing when either fails.
FILE* OpenStream(int fd, const char* mode) {
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  FILE* stream = fdopen(copy, mode);
  if (!stream) close(copy);
  return stream;
}

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// NO_COLOR set to anything but the empty text asks for no colours at all (no-color.org).
bool NoColorAsked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

attr_t CursesAttrs(Attr attrs) {
  attr_t a = WA_NORMAL;
  if (Has(attrs, Attr::Bold)) a |= WA_BOLD;
  if (Has(attrs, Attr::Dim)) a |= WA_DIM;
  if (Has(attrs, Attr::Italic)) a |= WA_ITALIC;
  if (Has(attrs, Attr::Underline)) a |= WA_UNDERLINE;
  if (Has(attrs, Attr::Reverse)) a |= WA_REVERSE;
  if (Has(attrs, Attr::Blink)) a |= WA_BLINK;
  return a;
}

// The attributes of a style on a terminal with these colours. Without colours a background
// colour marks nothing (the selected row, a status line): reverse video stands in for it, and
// text reversed on such a background shows plain.
attr_t CellAttrs(const Style& style, const ColorCapabilities& colors) {
  attr_t attrs = CursesAttrs(style.attrs);
  if (!style.bg.isDefault() && TerminalColorNumber(style.bg, colors) == -1) attrs ^= WA_REVERSE;
  return attrs;
}

// A cluster of several pieces (an emoji sequence) on one row: the cells from its first
// piece to the end of its last.
struct JoinedRun {
  int x = 0;
  int width = 0;
  std::string text;
  Style style;
};

std::vector<JoinedRun> JoinedRuns(const Surface& s, int y) {
  std::vector<JoinedRun> runs;
  for (int x = 1; x < s.width(); ++x) {
    const Cell& cell = s.at(x, y);
    if (!cell.joined) continue;
    // A joined piece belongs to the run of the piece before it.
    if (runs.empty() || runs.back().x + runs.back().width != x) {
      int start = x - 1;
      while (start > 0 && s.at(start, y).continuation()) --start;
      const Cell& first = s.at(start, y);
      runs.push_back(JoinedRun{start, x - start, first.text, first.style});
    }
    runs.back().text += cell.text;
    runs.back().width += std::max<int>(1, cell.width);
  }
  return runs;
}

// The code points of a cell's grapheme, as many as a curses cell holds: one spacing
// character and the combining marks after it.
std::vector<wchar_t> CodePoints(std::string_view text) {
  std::vector<wchar_t> out;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t left = utf8proc_ssize_t(text.size());
  while (left > 0 && out.size() + 1 < CCHARW_MAX) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0) break;
    out.push_back(wchar_t(cp));
    p += n;
    left -= n;
  }
  out.push_back(L'\0');
  return out;
}

}  // namespace

TerminalScreen::TerminalScreen(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

TerminalScreen::~TerminalScreen() {
  Fini();
}

std::optional<std::string> TerminalScreen::Init() {
  if (active_) return std::nullopt;
  if (!isatty(inFd_) || !isatty(outFd_)) return "not a terminal";
  // Cells hold UTF-8 and curses draws wide characters only under a UTF-8 locale; a program
  // started with a plain C locale still gets its text drawn.
  if (!Utf8Locale() && !setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "C.utf8");
  if (tcgetattr(inFd_, &savedModes_) != 0) {
    return std::string("cannot read the terminal modes: ") + std::strerror(errno);
  }
  input_ = std::make_unique<TerminalInput>(inFd_, outFd_, queue_);
  if (std::optional<std::string> failure = input_->failure()) {
    input_.reset();
    return failure;
  }
  // Before curses starts, so that it leaves these signals to us.
  InstallTerminalSignalHandlers(input_->signalNotifyFd());
  if (std::optional<std::string> failure = SetUpCurses()) {
    RemoveTerminalSignalHandlers();
    input_.reset();
    return failure;
  }
  active_ = true;
  Write(kPasteOn);
  if (mouse_) Write(kMouseOn);
  input_->Start();
  return std::nullopt;
}

std::optional<std::string> TerminalScreen::SetUpCurses() {
  if (std::optional<std::string> refused = UnusableTerminalType(outFd_)) return refused;
  // Curses gets streams of its own, so that closing them leaves our descriptors open.
  cursesIn_ = OpenStream(inFd_, "r");
  cursesOut_ = OpenStream(outFd_, "w");
  if (!cursesIn_ || !cursesOut_) {
    std::string reason = std::string("cannot open the terminal: ") + std::strerror(errno);
    if (cursesIn_) fclose(cursesIn_);
    if (cursesOut_) fclose(cursesOut_);
    cursesIn_ = cursesOut_ = nullptr;
    return reason;
  }
  curses_ = newterm(nullptr, cursesOut_, cursesIn_);
  if (!curses_) {
    fclose(cursesIn_);
    fclose(cursesOut_);
    cursesIn_ = cursesOut_ = nullptr;
    const char* term = std::getenv("TERM");
    return std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
  }
  set_term(curses_);
  raw();
  noecho();
  nonl();
  // Keys are decoded by our own input thread; curses never reads, and must not hold back
  // drawing because input is waiting.
  keypad(stdscr, FALSE);
  typeahead(-1);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  cursorMode_ = curs_set(0) == ERR ? -1 : 0;

  colors_ = {};
  if (!NoColorAsked() && has_colors() && start_color() == OK) {
    use_default_colors();
    colors_.count = COLORS;
    // A direct-colour terminal reads colour numbers of 8 and up as RGB values.
    colors_.direct = COLORS > 256;
  }

  // A terminal without an alternate screen keeps what was drawn once the program ends: it is
  // cleared then instead, so that no list stays behind on it.
  std::string leave = Capability("rmcup");
  clearOnLeave_ = leave.empty() ? Capability("clear") : std::string();

  // What the signal handlers write if the process dies while the screen is ours.
  auto restore = std::make_unique<TerminalRestore>();
  restore->outFd = outFd_;
  restore->resetBytes = std::string(kMouseOff) + std::string(kPasteOff) + Capability("sgr0") +
                        Capability("cnorm") + leave + clearOnLeave_ + Capability("cnorm");
  restore->ttyFd = inFd_;
  restore->saved = savedModes_;
  SetTerminalRestore(std::move(restore));

  // Curses believes LINES and COLUMNS from the environment over the window: a stale export
  // would fix the size for good. The terminal's own word wins.
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  back_.Resize(cols, rows);
  frontValid_ = false;
  // The first update clears the screen and enters the alternate screen.
  clearok(curscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  return std::nullopt;
}

void TerminalScreen::GiveTerminalBack() {
  input_->Stop();
  Write(std::string(kMouseOff) + std::string(kPasteOff));
  endwin();
  // Some terminals (libvterm's, and those built on it) give leaving the alternate screen the
  // cursor saved on entering it, or by curses around a scrolling region while the cursor was
  // hidden, its visibility included: the shell would get a hidden cursor. Shown once more.
  Write(clearOnLeave_ + Capability("cnorm"));
  tcsetattr(inFd_, TCSADRAIN, &savedModes_);
}

void TerminalScreen::Fini() {
  if (!active_) return;
  active_ = false;
  GiveTerminalBack();
  // The handlers go before the pipe they write to.
  RemoveTerminalSignalHandlers();
  delscreen(curses_);
  curses_ = nullptr;
  fclose(cursesIn_);
  fclose(cursesOut_);
  cursesIn_ = cursesOut_ = nullptr;
  input_.reset();
  cursorMode_ = -1;
}

void TerminalScreen::Suspend() {
  if (!active_ || !JobControlStops()) return;
  // A stop asked by signal that a continue came after is over.
  if (!SignalStops().Take()) return;
  GiveTerminalBack();

  StopForJobControl();

  // Continued. The next update takes the terminal back (curses restores its modes and the
  // alternate screen after endwin) and draws everything: the shell has used the screen.
  Write(kPasteOn);
  if (mouse_) Write(kMouseOn);
  frontValid_ = false;
  clearok(curscr, TRUE);
  // The window may have changed its size while we were stopped: the next drawing is made at
  // the new size, and the loop hears of it as of any resize.
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    Size now{ws.ws_col, ws.ws_row};
    if (now != back_.size()) {
      ApplyResize(now);
      queue_.Push(ResizeEvent{now});
    }
  }
  input_->Start();
}

void TerminalScreen::Show() {
  if (!active_) return;
  bool full = !frontValid_ || front_.size() != back_.size();
  std::vector<std::pair<int, JoinedRun>> written;  // the runs to write after the update
  std::vector<char> inRun(size_t(back_.width()));
  for (int y = 0; y < back_.height(); ++y) {
    bool changed = false;
    std::fill(inRun.begin(), inRun.end(), 0);
    std::vector<JoinedRun> runs = JoinedRuns(back_, y);
    for (const JoinedRun& run : runs) {
      bool runChanged = full;
      for (int x = run.x; x < run.x + run.width; ++x) {
        inRun[size_t(x)] = 1;
        runChanged = runChanged || back_.at(x, y) != front_.at(x, y);
      }
      if (!runChanged) continue;
      changed = true;
      // Curses is given blanks: it cannot know how many cells the terminal gives the run.
      for (int x = run.x; x < run.x + run.width; ++x) DrawCell(x, y, Cell{" ", 1, run.style});
    }
    for (int x = 0; x < back_.width(); ++x) {
      if (inRun[size_t(x)]) continue;
      const Cell& cell = back_.at(x, y);
      if (!full && cell == front_.at(x, y)) continue;
      changed = true;
      // The right half of a wide character is drawn with its left half.
      if (cell.continuation() && x > 0 && back_.at(x - 1, y).width == 2) continue;
      DrawCell(x, y, cell);
    }
    // Curses touches no cell of a row without a change, so its runs stay on screen as they
    // are; on a changed row it may have written over them.
    if (changed) {
      for (JoinedRun& run : runs) written.emplace_back(y, std::move(run));
      // Curses takes the cells of a run it drew blank for blanks: a row that held runs is
      // drawn anew whole, or blanks drawn over a run would not reach the terminal.
      if (!full && !JoinedRuns(front_, y).empty()) wredrawln(stdscr, y, 1);
    }
  }
  front_ = back_;
  frontValid_ = true;

  bool showCursor = cursor_ && back_.InBounds(cursor_->first, cursor_->second);
  // The runs are written after the update, from where curses leaves the cursor: it must leave
  // it at a known place then, even while it is hidden.
  std::pair<int, int> park = showCursor ? *cursor_ : std::pair{0, 0};
  if (showCursor || !written.empty()) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, park.second, park.first);
  } else {
    leaveok(stdscr, TRUE);
  }
  int mode = showCursor ? 1 : 0;
  if (cursorMode_ != mode && curs_set(mode) != ERR) cursorMode_ = mode;
  wnoutrefresh(stdscr);
  doupdate();
  if (written.empty()) return;

  // Each run goes over its blanks: a terminal that draws the sequence as one glyph leaves
  // the rest of the blanks, one that draws it glyph by glyph fills them, and the cells after
  // it stay where they are either way. Curses leaves the terminal in plain colours and
  // attributes after an update, and the bytes here do the same, so its idea of the terminal
  // stays true.
  std::string bytes;
  for (const auto& [y, run] : written) {
    // Writing the bottom-right cell may scroll the screen: that run stays blank.
    if (y == back_.height() - 1 && run.x + run.width >= back_.width()) continue;
    bytes += Parameterised("cup", y, run.x) + StyleBytes(run.style) + run.text;
  }
  bytes += Capability("sgr0") + Capability("op") + Parameterised("cup", park.second, park.first);
  Write(bytes);
}

std::string TerminalScreen::StyleBytes(const Style& style) const {
  std::string out = Capability("sgr0");
  const attr_t attrs = CellAttrs(style, colors_);
  const std::pair<attr_t, const char*> modes[] = {
      {WA_BOLD, "bold"},      {WA_DIM, "dim"},     {WA_ITALIC, "sitm"},
      {WA_UNDERLINE, "smul"}, {WA_REVERSE, "rev"}, {WA_BLINK, "blink"},
  };
  for (const auto& [bit, name] : modes) {
    if (attrs & bit) out += Capability(name);
  }
  if (colors_.count > 0) {
    int fg = TerminalColorNumber(style.fg, colors_);
    int bg = TerminalColorNumber(style.bg, colors_);
    if (fg >= 0) out += Parameterised("setaf", fg);
    if (bg >= 0) out += Parameterised("setab", bg);
  }
  return out;
}

int TerminalScreen::ColorPair(const Style& style) {
  if (colors_.count <= 0) return 0;
  int fg = TerminalColorNumber(style.fg, colors_);
  int bg = TerminalColorNumber(style.bg, colors_);
  if (fg == -1 && bg == -1) return 0;
  return std::max(0, alloc_pair(fg, bg));
}

void TerminalScreen::DrawCell(int x, int y, const Cell& cell) {
  int pair = ColorPair(cell.style);
  attr_t attrs = CellAttrs(cell.style, colors_);

  auto put = [&](int px, std::vector<wchar_t> chars) {
    cchar_t cc;
    if (setcchar(&cc, chars.data(), attrs, 0, &pair) != OK) {
      // Curses refused the combination (marks it does not take as combining): the base
      // character alone.
      chars = {chars[0], L'\0'};
      if (setcchar(&cc, chars.data(), attrs, 0, &pair) != OK) return;
    }
    // Writing the bottom-right cell reports an error because the cursor cannot move on; the
    // cell is written all the same.
    mvwadd_wch(stdscr, y, px, &cc);
  };

  std::vector<wchar_t> text = CodePoints(cell.continuation() ? " " : cell.text);
  if (text.size() < 2) text = {L' ', L'\0'};
  int width = cell.continuation() ? 1 : cell.width;
  // Curses lays characters out by the C library's wcwidth. Where that disagrees with the
  // width the cell was laid out with (Unicode tables of another age), the row must keep its
  // columns all the same: a narrow character in a wide cell gets a blank beside it, anything
  // else becomes placeholders.
  int cursesWidth = wcwidth(text[0]);
  if (cursesWidth != width) {
    bool padOnly = cursesWidth == 1 && width == 2;
    if (!padOnly) text = {L'?', L'\0'};
    for (int i = 1; i < width; ++i) put(x + i, {padOnly ? L' ' : L'?', L'\0'});
  }
  put(x, text);
}

std::optional<Event> TerminalScreen::PollEvent(std::chrono::milliseconds timeout) {
  std::optional<Event> event = queue_.Pop(timeout);
  if (event) {
    if (auto* resize = std::get_if<ResizeEvent>(&*event)) ApplyResize(resize->size);
  }
  return event;
}

void TerminalScreen::PostEvent(Event event) {
  queue_.Push(std::move(event));
}

void TerminalScreen::ApplyResize(Size size) {
  if (!active_ || size.width <= 0 || size.height <= 0) return;
  resizeterm(size.height, size.width);
  back_.Resize(size.width, size.height);
  frontValid_ = false;
  // The terminal may have rearranged what it showed: draw everything anew.
  clearok(curscr, TRUE);
}

void TerminalScreen::EnableMouse(bool on) {
  if (on == mouse_) return;
  mouse_ = on;
  if (active_) Write(on ? kMouseOn : kMouseOff);
}

void TerminalScreen::Write(std::string_view bytes) const {
  // A terminal that takes no more has nobody left to show anything to.
  (void)WriteAll(outFd_, bytes);
}

}  // namespace tui
