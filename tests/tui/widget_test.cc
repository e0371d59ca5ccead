// What every widget draws of its own: an opaque area, and a border that shows the focus.
#include "tui/widget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tui/widget_probe.h"
#include "tui/flex.h"
#include "tui/pages.h"

namespace tui {
namespace {

using testing::AppOnMemoryScreen;
using ::testing::ElementsAre;
using testing::MakeProbe;

// A page of dots with a 4x3 widget over its middle.
std::vector<std::string> DrawOverDots(bool opaque) {
  // The dots are added first, so the box is drawn over them. It covers columns 1 to 4 of rows 1 to
  // 3 and draws no content of its own, so a change in those cells comes from its being opaque.
  AppOnMemoryScreen t(6, 5);
  auto pages = std::make_unique<Pages>();
  pages->AddPage("base", MakeProbe("base", '.'), true, true);
  auto box = std::make_unique<Widget>();
  box->SetRect(Rect{1, 1, 4, 3});
  box->SetOpaque(opaque);
  pages->AddPage("box", std::move(box), false, true);
  t.app.SetRoot(std::move(pages));
  return t.Draw();
}

TEST(WidgetTest, AnOpaqueWidgetBlanksEveryCellOfItsArea) {
  EXPECT_THAT(DrawOverDots(true), ElementsAre("......",  //
                                              ".    .",  //
                                              ".    .",  //
                                              ".    .",  //
                                              "......"));
  EXPECT_THAT(DrawOverDots(false), ElementsAre("......", "......", "......", "......", "......"));
}

TEST(WidgetTest, TheFocusedWidgetDrawsItsBorderWithDoubleLines) {
  AppOnMemoryScreen t(8, 6);
  auto column = std::make_unique<Flex>(FlexDirection::TopToBottom);
  // The column owns both items; the returned pointers are kept to configure them and to move the
  // focus later. With equal shares the 6 rows split into 3 and 3.
  Widget* upper = column->AddItem(std::make_unique<Widget>(), 0, 1, false);
  Widget* lower = column->AddItem(std::make_unique<Widget>(), 0, 1, true);
  // Taken before the column is moved into the application, since the unique_ptr is empty
  // afterwards.
  Widget* plain = column.get();
  for (Widget* w : {upper, lower}) {
    w->SetBorder(true);
    w->SetFocusBorder(true);
  }
  upper->SetTitle("Up");
  lower->SetTitle("Lo");
  t.app.SetRoot(std::move(column));
  EXPECT_THAT(t.Draw(), ElementsAre("┌Up────┐",  //
                                    "│      │",  //
                                    "└──────┘",  //
                                    "╔Lo════╗",  //
                                    "║      ║",  //
                                    "╚══════╝"));
  t.app.SetFocus(upper);
  EXPECT_THAT(t.Draw(), ElementsAre("╔Up════╗",  //
                                    "║      ║",  //
                                    "╚══════╝",  //
                                    "┌Lo────┐",  //
                                    "│      │",  //
                                    "└──────┘"));
  // A border without the option stays single whatever holds the focus.
  plain->SetBorder(true);
  // Row 0 now belongs to the column's own border, single although the focused item is inside it.
  EXPECT_EQ(t.Draw()[0], "┌──────┐");
}

TEST(WidgetTest, ANarrowBorderShowsTheWidestShorterTitleThatFits) {
  struct Case {
    int width;
    const char* top;
  };
  // Inside the corners, width 16 leaves 14 cells, exactly the first shorter title. Width 12 leaves
  // 10, so the 8 cells of " 2 of 4 " fit and two line cells follow. At 9 and 7 no title fits, and
  // the shortest is cut to 7 and 5 cells. Width 22 has just the 20 cells that the full title
  // needs.
  for (const Case& c : {Case{16, "┌ Main · 2 of 4┐"}, Case{12, "┌ 2 of 4 ──┐"},
                        Case{9, "┌ 2 of 4┐"}, Case{7, "┌ 2 of┐"}, Case{22, "┌ Main · @x · 2 of 4 ┐"}}) {
    AppOnMemoryScreen t(c.width, 2);
    Widget* box = t.SetRoot(std::make_unique<Widget>());
    box->SetBorder(true);
    box->SetTitle(" Main · @x · 2 of 4 ", {" Main · 2 of 4", " 2 of 4 "});
    EXPECT_EQ(t.Draw()[0], c.top) << "width " << c.width;
  }
}

}  // namespace
}  // namespace tui
