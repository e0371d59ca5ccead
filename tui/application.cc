#include "tui/application.h"

#include <algorithm>
#include <utility>

namespace tui {

namespace {

// How long the loop waits for input when no ticker asks for a shorter wait.
constexpr std::chrono::milliseconds kIdleWait{1000};
constexpr std::chrono::milliseconds kDoubleClick{500};

bool IsCtrlC(const KeyEvent& k) {
  return k.key == Key::Rune && k.ch == U'c' && Has(k.mods, Mod::Ctrl);
}

bool IsCtrlZ(const KeyEvent& k) {
  return k.key == Key::Rune && k.ch == U'z' && k.mods == Mod::Ctrl;
}

bool IsWheel(MouseButton b) {
  return b == MouseButton::WheelUp || b == MouseButton::WheelDown;
}

// Gives the terminal back however Run is left.
struct FiniGuard {
  Screen& screen;
  bool& running;
  ~FiniGuard() {
    running = false;
    screen.Fini();
  }
};

}  // namespace

Application::Application(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) {}

Application::~Application() = default;

void Application::SetRoot(std::unique_ptr<Widget> root) {
  if (root_) {
    root_->SetHost(nullptr);
    // The old root may be the caller of this very function (a key filter).
    retired_.push_back(std::move(root_));
  }
  root_ = std::move(root);
  focus_ = nullptr;
  if (root_) {
    root_->SetHost(this);
    SetFocus(root_.get());
  }
}

std::optional<std::string> Application::Run() {
  if (std::optional<std::string> failure = screen_->Init()) return failure;
  running_ = true;
  stopped_ = false;
  FiniGuard guard{*screen_, running_};
  if (mouse_) screen_->EnableMouse(true);
  Draw();
  Clock::time_point nextTick = Clock::now() + tickInterval_;
  while (!stopped_) {
    std::chrono::milliseconds wait = kIdleWait;
    if (ticker_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
      wait = std::clamp(left, std::chrono::milliseconds(0), kIdleWait);
    }
    std::optional<Event> ev = screen_->PollEvent(wait);
    bool redraw = false;
    if (ev) {
      // Events are polled in the order they came: one that had come before the last frame
      // was written was typed before it showed. (Each event is followed by a frame, so an
      // event waits through one at most.)
      polledFrames_ = framesShown_;
      if (++polled_ <= receivedBeforeFrame_ && framesShown_ > 0) --*polledFrames_;
      Dispatch(*ev);
      polledFrames_.reset();
      redraw = true;
    }
    if (ticker_ && !stopped_ && Clock::now() >= nextTick) {
      redraw = ticker_() || redraw;
      FinishEvent();
      nextTick = Clock::now() + tickInterval_;
    }
    if (redraw && !stopped_) Draw();
  }
  return std::nullopt;
}

void Application::Stop() {
  stopped_ = true;
}

void Application::EnableMouse(bool on) {
  mouse_ = on;
  if (running_) screen_->EnableMouse(on);
}

void Application::SetFocus(Widget* w) {
  // Containers pass the focus on to their focus item; follow that to the end (with a bound,
  // so that a cycle of focus items cannot hang the program).
  for (int hops = 0; w && hops < 64; ++hops) {
    Widget* next = w->FocusTarget();
    if (!next || next == w) break;
    w = next;
  }
  focus_ = w;
}

void Application::Retire(std::unique_ptr<Widget> w) {
  if (w) retired_.push_back(std::move(w));
}

void Application::Dispatch(const Event& ev, Clock::time_point now) {
  eventFrames_ = polledFrames_.value_or(framesShown_);
  ++dispatching_;
  if (const auto* key = std::get_if<KeyEvent>(&ev)) {
    if (IsCtrlC(*key)) {
      Stop();
    } else if (IsCtrlZ(*key)) {
      // A press held across the stop would pair with a release long after.
      pressed_.reset();
      screen_->Suspend();
    } else if (root_) {
      root_->HandleKey(*key);
    }
  } else if (const auto* mouse = std::get_if<MouseEvent>(&ev)) {
    DispatchMouse(*mouse, now);
  } else if (const auto* paste = std::get_if<PasteEvent>(&ev)) {
    if (focus_) focus_->HandlePaste(*paste);
  } else if (std::holds_alternative<ResizeEvent>(ev)) {
    // A press before the resize cannot make a click at a place that has moved.
    pressed_.reset();
  }
  --dispatching_;
  FinishEvent();
}

void Application::DispatchMouse(const MouseEvent& in, Clock::time_point now) {
  if (!root_) return;
  MouseEvent ev = in;
  if (IsWheel(ev.button)) {
    // Terminals report a wheel step as a press of a wheel button, and some a release too.
    if (ev.action == MouseAction::Release) return;
    ev.action = MouseAction::Wheel;
    root_->HandleMouse(ev);
    return;
  }
  switch (ev.action) {
    case MouseAction::Press:
      pressed_ = ev;
      root_->HandleMouse(ev);
      break;
    case MouseAction::Move:
      if (pressed_ && (pressed_->x != ev.x || pressed_->y != ev.y)) pressed_.reset();
      root_->HandleMouse(ev);
      break;
    case MouseAction::Release: {
      std::optional<MouseEvent> press = std::exchange(pressed_, std::nullopt);
      root_->HandleMouse(ev);
      // Some terminals do not say which button was released.
      bool sameButton = ev.button == MouseButton::None || (press && ev.button == press->button);
      if (!press || !sameButton || press->x != ev.x || press->y != ev.y || !root_) break;
      MouseEvent click = *press;
      click.mods = ev.mods;
      if (lastClick_ && lastClickButton_ == click.button && now - *lastClick_ <= kDoubleClick) {
        // A third click starts a new pair.
        click.action = MouseAction::DoubleClick;
        lastClick_.reset();
      } else {
        click.action = MouseAction::Click;
        lastClick_ = now;
        lastClickButton_ = click.button;
      }
      root_->HandleMouse(click);
      break;
    }
    case MouseAction::Click:
    case MouseAction::DoubleClick:
    case MouseAction::Wheel:
      root_->HandleMouse(ev);
      break;
  }
}

bool Application::Attached(const Widget* w) const {
  while (w->parent()) w = w->parent();
  return w == root_.get();
}

void Application::FinishEvent() {
  if (dispatching_ > 0) return;
  // A focused widget that was taken out of the tree would leave keys nowhere to go, and once
  // retired widgets go, a dangling pointer behind: the focus falls back to the root's focus
  // item. (The focused widget is still alive here: retired widgets go only below.)
  if (focus_ && !Attached(focus_)) SetFocus(root_.get());
  while (!retired_.empty()) {
    std::vector<std::unique_ptr<Widget>> done = std::move(retired_);
    retired_.clear();
    done.clear();  // destructors may retire more
  }
}

void Application::Draw() {
  Surface& surface = screen_->surface();
  Size size = screen_->size();
  if (surface.size() != size) {
    surface.Resize(size.width, size.height);
  } else {
    surface.Clear();
  }
  if (root_) {
    root_->SetRect(surface.bounds());
    Painter painter(surface);
    root_->Draw(painter);
  }
  std::optional<std::pair<int, int>> cursor;
  if (focus_) cursor = focus_->CursorPosition();
  if (cursor && surface.InBounds(cursor->first, cursor->second)) {
    screen_->ShowCursor(cursor->first, cursor->second);
  } else {
    screen_->HideCursor();
  }
  // Counted before the frame goes out: an event that comes while it is written was sent by
  // someone who has not seen it whole, but a key typed on the finished frame must not count
  // as typed before it.
  receivedBeforeFrame_ = screen_->EventsReceived();
  screen_->Show();
  ++framesShown_;
}

bool Application::InputPending() const {
  return running_ && screen_->EventsReceived() > polled_;
}

void Application::SetTicker(std::chrono::milliseconds interval, std::function<bool()> fn) {
  tickInterval_ = std::max(interval, std::chrono::milliseconds(1));
  ticker_ = std::move(fn);
}

}  // namespace tui
