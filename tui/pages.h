#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/widget.h"

namespace tui {

// A stack of named pages drawn in order, later pages over earlier ones: the screen's base page
// with overlays (a help box, a prompt) added on top.
//
// Whenever a page is added visible, shown, hidden, removed or brought to the front while the
// focus is inside the stack, the focus moves to the topmost visible page and from there down
// to its focus item. A page taken out of the stack is retired through the host, so a page may
// remove itself from inside its own key filter.
class Pages : public Widget {
 public:
  Pages() = default;

  // Adds the page on top of the others; a page with the same name is replaced (and retired).
  // `resize` makes it fill the stack; otherwise it keeps the rectangle it was given.
  template <std::derived_from<Widget> T>
  T* AddPage(std::string name, std::unique_ptr<T> page, bool resize, bool visible) {
    T* raw = page.get();
    Add(std::move(name), std::unique_ptr<Widget>(std::move(page)), resize, visible);
    return raw;
  }
  // Takes the page out and retires it; false when there is no such page.
  bool RemovePage(std::string_view name);
  void ShowPage(std::string_view name);
  void HidePage(std::string_view name);
  // Shows the named page and hides every other one.
  void SwitchToPage(std::string_view name);
  // Moves the page to the top of the stack (drawn last).
  void SendToFront(std::string_view name);
  void SendToBack(std::string_view name);

  bool HasPage(std::string_view name) const { return Find(name) != pages_.end(); }
  Widget* GetPage(std::string_view name) const;
  bool IsVisible(std::string_view name) const;
  // The name of the topmost visible page, or empty when none is visible.
  std::string FrontPageName() const;
  // Page names from the bottom of the stack to the top.
  std::vector<std::string> PageNames() const;

  // The topmost visible page's target, or the stack itself when no page is visible.
  Widget* FocusTarget() override;
  // The visible pages from the topmost down; the first that consumes the event wins.
  bool HandleMouse(const MouseEvent& ev) override;

 protected:
  // Passes the key to the page that holds the focus.
  bool OnKey(const KeyEvent& ev) override;
  void DrawContent(Painter& p) override;

 private:
  struct Page {
    std::string name;
    std::unique_ptr<Widget> widget;
    bool resize = true;
    bool visible = true;
  };
  using Iter = std::vector<Page>::const_iterator;

  void Add(std::string name, std::unique_ptr<Widget> page, bool resize, bool visible);
  Iter Find(std::string_view name) const;
  std::vector<Page>::iterator Find(std::string_view name);
  // Takes the page out of the stack and retires it (or drops it when there is no host).
  void Retire(std::vector<Page>::iterator it);
  // Moves the focus to the topmost visible page when it was inside the stack before a change.
  void Refocus(bool hadFocus);

  std::vector<Page> pages_;
};

}  // namespace tui
