#include "tui/pages.h"

#include <algorithm>

namespace tui {

Pages::Iter Pages::Find(std::string_view name) const {
  return std::find_if(pages_.begin(), pages_.end(),
                      [name](const Page& p) { return p.name == name; });
}

std::vector<Pages::Page>::iterator Pages::Find(std::string_view name) {
  return std::find_if(pages_.begin(), pages_.end(),
                      [name](const Page& p) { return p.name == name; });
}

void Pages::Retire(std::vector<Page>::iterator it) {
  std::unique_ptr<Widget> old = std::move(it->widget);
  pages_.erase(it);
  Disown(*old);
  // Without a host nothing can be running inside the page, so it can go at once.
  if (FocusHost* h = host()) h->Retire(std::move(old));
}

void Pages::Refocus(bool hadFocus) {
  if (!hadFocus) return;
  if (FocusHost* h = host()) h->SetFocus(this);
}

void Pages::Add(std::string name, std::unique_ptr<Widget> page, bool resize, bool visible) {
  if (!page) return;
  bool hadFocus = HasFocus();
  if (auto it = Find(name); it != pages_.end()) Retire(it);
  Adopt(*page);
  if (resize) page->SetRect(InnerRect());
  pages_.push_back(Page{std::move(name), std::move(page), resize, visible});
  if (visible) Refocus(hadFocus);
}

bool Pages::RemovePage(std::string_view name) {
  auto it = Find(name);
  if (it == pages_.end()) return false;
  // Asked before the page goes: once it is detached, a focus inside it no longer counts.
  bool hadFocus = HasFocus();
  Retire(it);
  Refocus(hadFocus);
  return true;
}

void Pages::ShowPage(std::string_view name) {
  auto it = Find(name);
  if (it == pages_.end()) return;
  bool hadFocus = HasFocus();
  it->visible = true;
  Refocus(hadFocus);
}

void Pages::HidePage(std::string_view name) {
  auto it = Find(name);
  if (it == pages_.end()) return;
  bool hadFocus = HasFocus();
  it->visible = false;
  Refocus(hadFocus);
}

void Pages::SwitchToPage(std::string_view name) {
  bool hadFocus = HasFocus();
  for (Page& p : pages_) p.visible = p.name == name;
  Refocus(hadFocus);
}

void Pages::SendToFront(std::string_view name) {
  auto it = Find(name);
  if (it == pages_.end()) return;
  bool hadFocus = HasFocus();
  std::rotate(it, it + 1, pages_.end());
  Refocus(hadFocus);
}

void Pages::SendToBack(std::string_view name) {
  auto it = Find(name);
  if (it == pages_.end()) return;
  bool hadFocus = HasFocus();
  std::rotate(pages_.begin(), it, it + 1);
  Refocus(hadFocus);
}

Widget* Pages::GetPage(std::string_view name) const {
  auto it = Find(name);
  return it == pages_.end() ? nullptr : it->widget.get();
}

bool Pages::IsVisible(std::string_view name) const {
  auto it = Find(name);
  return it != pages_.end() && it->visible;
}

std::string Pages::FrontPageName() const {
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    if (it->visible) return it->name;
  }
  return {};
}

std::vector<std::string> Pages::PageNames() const {
  std::vector<std::string> names;
  for (const Page& p : pages_) names.push_back(p.name);
  return names;
}

Widget* Pages::FocusTarget() {
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    if (it->visible) return it->widget->FocusTarget();
  }
  return this;
}

bool Pages::OnKey(const KeyEvent& ev) {
  for (Page& p : pages_) {
    if (p.widget->HasFocus()) {
      // The page may remove itself while it handles the key: touch nothing after.
      return p.widget->HandleKey(ev);
    }
  }
  return false;
}

bool Pages::HandleMouse(const MouseEvent& ev) {
  // A handler may change the stack; the pages it takes out stay alive (retired) until the
  // event is over, so walking a copy of the order is safe.
  std::vector<Widget*> visible;
  for (const Page& p : pages_) {
    if (p.visible) visible.push_back(p.widget.get());
  }
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    if ((*it)->HandleMouse(ev)) return true;
  }
  return false;
}

void Pages::DrawContent(Painter& p) {
  for (Page& page : pages_) {
    if (!page.visible) continue;
    if (page.resize) page.widget->SetRect(InnerRect());
    page.widget->Draw(p);
  }
}

}  // namespace tui
