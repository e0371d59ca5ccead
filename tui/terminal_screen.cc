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
#include "tui/write_all.h"

namespace tui {
namespace {

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// A terminfo string capability, or nothing when the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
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
  InstallTerminalSignalHandlers(input_->resizeNotifyFd());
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
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    colors_.count = COLORS;
    // A direct-colour terminal reads colour numbers of 8 and up as RGB values.
    colors_.direct = COLORS > 256;
  }

  // What the signal handlers write if the process dies while the screen is ours.
  auto restore = std::make_unique<TerminalRestore>();
  restore->outFd = outFd_;
  restore->resetBytes = std::string(kMouseOff) + std::string(kPasteOff) + Capability("sgr0") +
                        Capability("cnorm") + Capability("rmcup");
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

void TerminalScreen::Fini() {
  if (!active_) return;
  active_ = false;
  input_->Stop();
  Write(std::string(kMouseOff) + std::string(kPasteOff));
  endwin();
  tcsetattr(inFd_, TCSADRAIN, &savedModes_);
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

void TerminalScreen::Show() {
  if (!active_) return;
  bool full = !frontValid_ || front_.size() != back_.size();
  for (int y = 0; y < back_.height(); ++y) {
    for (int x = 0; x < back_.width(); ++x) {
      const Cell& cell = back_.at(x, y);
      if (!full && cell == front_.at(x, y)) continue;
      // The right half of a wide character is drawn with its left half.
      if (cell.continuation() && x > 0 && back_.at(x - 1, y).width == 2) continue;
      DrawCell(x, y, cell);
    }
  }
  front_ = back_;
  frontValid_ = true;

  bool showCursor = cursor_ && back_.InBounds(cursor_->first, cursor_->second);
  if (showCursor) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, cursor_->second, cursor_->first);
  } else {
    leaveok(stdscr, TRUE);
  }
  int mode = showCursor ? 1 : 0;
  if (cursorMode_ != mode && curs_set(mode) != ERR) cursorMode_ = mode;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalScreen::DrawCell(int x, int y, const Cell& cell) {
  int pair = 0;
  if (colors_.count > 0) {
    int fg = TerminalColorNumber(cell.style.fg, colors_);
    int bg = TerminalColorNumber(cell.style.bg, colors_);
    if (fg != -1 || bg != -1) pair = std::max(0, alloc_pair(fg, bg));
  }
  attr_t attrs = CursesAttrs(cell.style.attrs);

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
