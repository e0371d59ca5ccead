/*
 * Checks the bare cell grid without a painter: resizing, clearing, and reading rows back as text.
 */
#include "tui/surface.h"

#include <gtest/gtest.h>

namespace tui {
namespace {

TEST(SurfaceTest, ResizeGivesBlankCells) {
  Surface s(3, 2);
  s.at(1, 1).text = "x";
  s.Resize(4, 3);
  EXPECT_EQ(s.size(), (Size{4, 3}));
  for (int y = 0; y < 3; ++y) EXPECT_EQ(s.RowText(y), "    ");
  // The new corner is a default cell; the old "x" is not carried over.
  EXPECT_EQ(s.at(3, 2), Cell{});
}

TEST(SurfaceTest, NegativeSizeIsEmpty) {
  Surface s(-2, 5);
  // Only the negative side becomes zero; the height stays.
  EXPECT_EQ(s.size(), (Size{0, 5}));
  EXPECT_FALSE(s.InBounds(0, 0));
  EXPECT_EQ(s.RowText(0), "");
}

TEST(SurfaceTest, ClearResetsTextAndStyle) {
  Surface s(2, 1);
  s.at(0, 0) = Cell{"a", 1, Style{}.With(Attr::Bold)};
  s.Clear();
  EXPECT_EQ(s.at(0, 0), Cell{});
}

TEST(SurfaceTest, RowTextSkipsContinuations) {
  Surface s(4, 2);
  s.at(0, 0) = Cell{"中", 2, {}};
  s.at(1, 0) = Cell{"", 0, {}};
  s.at(2, 0).text = "x";
  EXPECT_EQ(s.RowText(0), "中x ");
  // Rows outside the surface read as empty text.
  EXPECT_EQ(s.RowText(-1), "");
  EXPECT_EQ(s.RowText(2), "");
}

}  // namespace
}  // namespace tui
