#pragma once

// A widget for tests of the containers and the application: it fills its rectangle with one
// letter, writes what reaches it into a shared journal and can be told to consume events.

#include <cctype>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tui/application.h"
#include "tui/event.h"
#include "tui/memory_screen.h"
#include "tui/widget.h"

namespace tui::testing {

class Probe : public Widget {
 public:
  explicit Probe(std::string name, char fill = 0, std::vector<std::string>* journal = nullptr)
      : name_(std::move(name)), fill_(fill), journal_(journal) {}
  ~Probe() override {
    if (destroyed_) ++*destroyed_;
  }

  const std::string& name() const { return name_; }
  void ConsumeKeys(bool on) { consumeKeys_ = on; }
  void ConsumeMouse(bool on) { consumeMouse_ = on; }
  void CountDestruction(int* counter) { destroyed_ = counter; }
  void SetCursor(std::optional<std::pair<int, int>> at) { cursor_ = at; }

  std::vector<KeyEvent> keys;
  std::vector<MouseEvent> mice;
  std::vector<std::string> pastes;

  bool HandlePaste(const PasteEvent& ev) override {
    pastes.push_back(ev.text);
    Log("paste");
    return true;
  }
  bool HandleMouse(const MouseEvent& ev) override {
    if (!rect().Contains(ev.x, ev.y)) return false;
    mice.push_back(ev);
    Log("mouse");
    bool taken = Widget::HandleMouse(ev);
    return taken || consumeMouse_;
  }
  std::optional<std::pair<int, int>> CursorPosition() const override { return cursor_; }

 protected:
  bool OnKey(const KeyEvent& ev) override {
    keys.push_back(ev);
    Log("key");
    return consumeKeys_;
  }
  void DrawContent(Painter& p) override {
    if (fill_) p.Fill(InnerRect(), Style{}, std::string(1, fill_));
  }

 private:
  void Log(const std::string& what) {
    if (journal_) journal_->push_back(name_ + " " + what);
  }

  std::string name_;
  char fill_;
  std::vector<std::string>* journal_;
  bool consumeKeys_ = false;
  bool consumeMouse_ = false;
  int* destroyed_ = nullptr;
  std::optional<std::pair<int, int>> cursor_;
};

inline std::unique_ptr<Probe> MakeProbe(std::string name, char fill = 0,
                                        std::vector<std::string>* journal = nullptr) {
  return std::make_unique<Probe>(std::move(name), fill, journal);
}

// An application over an in-memory screen, with the screen kept at hand.
struct AppOnMemoryScreen {
  explicit AppOnMemoryScreen(int width, int height)
      : screen(new MemoryScreen(width, height)), app(std::unique_ptr<Screen>(screen)) {}

  // Makes w the root and gives it back as an observer.
  template <std::derived_from<Widget> T>
  T* SetRoot(std::unique_ptr<T> w) {
    T* raw = w.get();
    app.SetRoot(std::move(w));
    return raw;
  }

  std::vector<std::string> Draw() {
    app.Draw();
    return screen->ShownRows();
  }

  MemoryScreen* screen;  // owned by app
  Application app;
};

// A test name made of the case's description: letters and digits, the rest as '_'.
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* c = what; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

inline KeyEvent Rune(char32_t ch, Mod mods = Mod::None) {
  return KeyEvent{Key::Rune, ch, mods};
}
inline KeyEvent Special(Key key, Mod mods = Mod::None) {
  return KeyEvent{key, 0, mods};
}
inline MouseEvent Mouse(MouseAction action, int x, int y, MouseButton button = MouseButton::Left) {
  return MouseEvent{action, button, x, y, Mod::None};
}

}  // namespace tui::testing
