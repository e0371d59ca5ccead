/*
 * Draws a widget's frame and passes keys, clicks and focus questions on. Drawing goes from back to
 * front: fill, border, title, footer, then the subclass's content in a painter clipped to the
 * inner area. Widgets don't record focus themselves; they climb the parent links to the root,
 * whose host knows the focused widget.
 */
#include "tui/widget.h"

#include "tui/text_width.h"

namespace tui {

void Widget::Draw(Painter& p) {
  Painter box = p.Clipped(rect_);
  if (opaque_ || !background_.isDefault()) box.Fill(rect_, Style{}.Background(background_));
  if (border_ && rect_.width > 0 && rect_.height > 0) {
    Style bs = borderStyle_;
    if (bs.bg.isDefault()) bs.bg = background_;
    box.Border(rect_, bs, focusBorder_ && HasFocus() ? BorderLines::Double : BorderLines::Single);
    if (!title_.empty() && rect_.width > 2) {
      // The two corner cells stay free of the title.
      int room = rect_.width - 2;
      const std::string* title = &title_;
      // With room 10 and titles of 20, 12 and 6 cells, the loop settles on the last; centred, it
      // starts (10 - 6) / 2 = 2 cells further in.
      for (const std::string& shorter : shorterTitles_) {
        if (DisplayWidth(*title) <= room) break;
        title = &shorter;
      }
      int w = std::min(DisplayWidth(*title), room);
      int x = rect_.x + 1;
      if (titleAlign_ == Align::Center) x += (room - w) / 2;
      if (titleAlign_ == Align::Right) x += room - w;
      Style ts = titleStyle_;
      if (ts.bg.isDefault()) ts.bg = bs.bg;
      box.Text(x, rect_.y, *title, ts, room);
    }
  }
  if (border_ && !footer_.empty() && rect_.width > 2 && rect_.height > 1) {
    box.Text(rect_.x + 1, rect_.bottom() - 1, footer_, footerStyle_, rect_.width - 2);
  }
  Painter inner = box.Clipped(InnerRect());
  DrawContent(inner);
}

bool Widget::HandleKey(const KeyEvent& ev) {
  if (capture_) {
    std::optional<KeyEvent> passed = capture_(ev);
    if (!passed) return true;
    return OnKey(*passed);
  }
  return OnKey(ev);
}

bool Widget::HandleMouse(const MouseEvent& ev) {
  if (!rect_.Contains(ev.x, ev.y)) return false;
  if (ev.action == MouseAction::Press && ev.button == MouseButton::Left) {
    // The press is consumed even in a detached tree, where no host can take the focus.
    if (FocusHost* h = host()) h->SetFocus(this);
    return true;
  }
  return false;
}

bool Widget::HasFocus() const {
  FocusHost* h = host();
  if (!h) return false;
  // Climbing from the focused widget finds this one if it is that widget or an ancestor.
  for (const Widget* w = h->GetFocus(); w; w = w->parent_) {
    if (w == this) return true;
  }
  return false;
}

FocusHost* Widget::host() const {
  const Widget* w = this;
  while (w->parent_) w = w->parent_;
  return w->host_;
}

}  // namespace tui
