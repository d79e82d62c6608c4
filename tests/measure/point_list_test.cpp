// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring list's undo and redo, and when it counts as modified.
#include <gtest/gtest.h>

#include "measure/point_list.h"

namespace vorla::measure {
namespace {

TEST(PointList, EveryChangeIsOneUndoStep) {
  PointList list;
  list.Add(10, 20);
  list.SetGroup(0, "13664");
  list.Add(30, 40);  // takes the group of the previous point
  EXPECT_EQ(list.At(1).Group, "13664");
  list.SetDisk(imaging::Circle{1, 2, 3});
  // A drag: one step however many moves.
  list.Record();
  list.MovePoint(1, 31, 41, false);
  list.MovePoint(1, 32, 42, false);
  list.Remove(0);
  ASSERT_EQ(list.Count(), 1);

  const struct {
    int Count;
    double X1;  // x of the last point
    double Radius;
  } back[] = {{2, 32, 3}, {2, 30, 3}, {2, 30, 0}, {1, 10, 0}, {1, 10, 0}, {0, 0, 0}};
  for (const auto& expected : back) {
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.Count(), expected.Count);
    if (expected.Count > 0) {
      EXPECT_EQ(list.At(list.Count() - 1).X, expected.X1);
    }
    EXPECT_EQ(list.State().Disk.Radius, expected.Radius);
  }
  EXPECT_FALSE(list.Undo());
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(list.Redo());
  EXPECT_FALSE(list.Redo());
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0).X, 32);
}

TEST(PointList, ModifiedUntilSavedAndAgainAfterUndoingPastTheSave) {
  PointList list;
  EXPECT_FALSE(list.Modified());
  list.Add(1, 1);
  EXPECT_TRUE(list.HasUnsavedPoints());
  list.MarkSaved();
  EXPECT_FALSE(list.Modified());
  list.Add(2, 2);
  EXPECT_TRUE(list.Modified());
  list.Undo();
  EXPECT_FALSE(list.Modified());  // back to what was saved
  list.Undo();
  EXPECT_TRUE(list.Modified());
  EXPECT_FALSE(list.HasUnsavedPoints());  // nothing to lose: no points
  list.Redo();
  EXPECT_FALSE(list.Modified());
  // A drag right after saving makes it modified.
  list.Record();
  list.MovePoint(0, 5, 5, false);
  EXPECT_TRUE(list.Modified());
}

}  // namespace
}  // namespace vorla::measure
