/*
 * Checks a set of points addressed by integer ids, where removal leaves gaps and later appends
 * fill them. Each point carries a position, a draw flag and a colour id, and the set keeps counts
 * of points, hidden points and coloured points. The tests change points one at a time or replace
 * them all, then compare those counts and the ids still valid with values worked out by hand.
 */
#include "qvtoolkit/shape/point.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks the ids in ascending order: getNextID(-1) gives the first valid id, each later call the
// next one above its argument, and a negative result ends the walk.
std::vector<int> validIDs(const qv_Point& points)
{
    std::vector<int> ids;
    for (int id = points.getNextID(-1); id >= 0; id = points.getNextID(id)) ids.push_back(id);
    return ids;
}

TEST(PointSet, StartsEmptyWithTypeAndUnsetMaterialMode)
{
    qv_Point points;
    EXPECT_EQ(points.getObjectType(), QV_POINT);
    EXPECT_EQ(points.getMaterialMode(), QV_SHAPE_MATERIAL_UNSET);
    EXPECT_NE(points.getPalette(), nullptr);
    EXPECT_EQ(points.getPointCount(), 0);
    EXPECT_EQ(points.getHighestID(), -1);
    EXPECT_EQ(points.getNextID(-1), -1);

    const std::vector<qv_Vector> list = {{1, 2, 3}, {4, 5, 6}};
    qv_Point listed(&list);
    EXPECT_EQ(listed.getPointCount(), 2);
    ASSERT_NE(listed.getPosition(1), nullptr);
    EXPECT_FLOAT_EQ(listed.getPosition(1)->z, 6.0f);
}

TEST(PointSet, AppendedPointsAreShownWithoutColour)
{
    qv_Point points;
    EXPECT_EQ(points.appendPoint(qv_Vector(1, 0, 0)), 0);
    EXPECT_EQ(points.appendPoint(qv_Vector(2, 0, 0)), 1);
    // The flag is an int with three results: 1 for shown, 0 for hidden and -1 for an invalid id.
    EXPECT_EQ(points.getDrawFlag(1), 1);
    EXPECT_EQ(points.getColorID(1), -1);
    EXPECT_EQ(points.getPointCount(), 2);
    EXPECT_EQ(points.getHighestID(), 1);
}

TEST(PointSet, RemovedIdsAreReusedLowestFirstBeforeNewOnes)
{
    qv_Point points;
    for (int i = 0; i < 5; ++i) points.appendPoint(qv_Vector(i, 0, 0));
    EXPECT_TRUE(points.removePoint(3));
    EXPECT_TRUE(points.removePoint(1));
    EXPECT_FALSE(points.removePoint(1));
    EXPECT_EQ(points.getPosition(1), nullptr);
    EXPECT_EQ(validIDs(points), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(points.getPointCount(), 3);
    // Ids 3 and 1 are free, in that order of removal, yet 1 is handed out first, then 3. With no
    // gap left, the third append gets the new id 5.
    EXPECT_EQ(points.appendPoint(qv_Vector(10, 0, 0)), 1);
    EXPECT_EQ(points.appendPoint(qv_Vector(30, 0, 0)), 3);
    EXPECT_EQ(points.appendPoint(qv_Vector(50, 0, 0)), 5);
    EXPECT_FLOAT_EQ(points.getPosition(3)->x, 30.0f);

    // Removing the highest ids lowers the highest valid id past the gaps.
    EXPECT_TRUE(points.removePoint(5));
    EXPECT_TRUE(points.removePoint(4));
    EXPECT_TRUE(points.removePoint(2));
    EXPECT_EQ(points.getHighestID(), 3);
    EXPECT_EQ(validIDs(points), (std::vector<int>{0, 1, 3}));
}

TEST(PointSet, InvalidIdsAreRefused)
{
    qv_Point points;
    points.appendPoint(qv_Vector(0, 0, 0));
    // With one point stored, these are a negative id, the first id past the end and one further
    // out.
    for (int id : {-1, 1, 7}) {
        EXPECT_FALSE(points.setPosition(id, qv_Vector(1, 1, 1)));
        EXPECT_FALSE(points.removePoint(id));
        EXPECT_EQ(points.getPosition(id), nullptr);
        EXPECT_FALSE(points.setDrawFlag(id, false));
        EXPECT_EQ(points.getDrawFlag(id), -1);
        EXPECT_FALSE(points.setColorID(id, 2));
        // An invalid id gives -2, because -1 already means a valid point without a colour.
        EXPECT_EQ(points.getColorID(id), -2);
    }
    EXPECT_EQ(points.getHiddenCount(), 0);
    EXPECT_EQ(points.getColoredCount(), 0);
    EXPECT_TRUE(points.setPosition(0, qv_Vector(7, 8, 9)));
    EXPECT_FLOAT_EQ(points.getPosition(0)->y, 8.0f);
}

TEST(PointSet, HiddenAndColouredCountsStayExact)
{
    qv_Point points;
    for (int i = 0; i < 3; ++i) points.appendPoint(qv_Vector(i, 0, 0));
    EXPECT_TRUE(points.setDrawFlag(0, false));
    // Hiding a hidden point again must not count it twice: points 0 and 2 make 2. Showing 2 then
    // lowers the count to 1, and showing the visible point 1 changes nothing.
    EXPECT_TRUE(points.setDrawFlag(0, false));
    EXPECT_TRUE(points.setDrawFlag(2, false));
    EXPECT_EQ(points.getHiddenCount(), 2);
    EXPECT_TRUE(points.setDrawFlag(2, true));
    EXPECT_TRUE(points.setDrawFlag(1, true));
    EXPECT_EQ(points.getHiddenCount(), 1);
    EXPECT_EQ(points.getDrawFlag(0), 0);

    EXPECT_TRUE(points.setColorID(1, 4));
    // Point 1 is recoloured from 4 to 2 and still counts once. Colour 0 is a real colour, so point
    // 2 brings the count to 2.
    EXPECT_TRUE(points.setColorID(1, 2));
    EXPECT_TRUE(points.setColorID(2, 0));
    EXPECT_EQ(points.getColoredCount(), 2);
    // A negative colour is stored as -1 and takes the point out of the coloured count.
    EXPECT_TRUE(points.setColorID(2, -7));
    EXPECT_EQ(points.getColorID(2), -1);
    EXPECT_EQ(points.getColoredCount(), 1);

    // A removed point takes its flag and colour out of the counts; its id comes back fresh.
    EXPECT_TRUE(points.removePoint(0));
    EXPECT_TRUE(points.removePoint(1));
    EXPECT_EQ(points.getHiddenCount(), 0);
    EXPECT_EQ(points.getColoredCount(), 0);
    EXPECT_EQ(points.appendPoint(qv_Vector(5, 5, 5)), 0);
    EXPECT_EQ(points.getDrawFlag(0), 1);
    EXPECT_EQ(points.getColorID(0), -1);
}

TEST(PointSet, SettingAllPoints)
{
    qv_Point points;
    for (int i = 0; i < 4; ++i) points.appendPoint(qv_Vector(i, 0, 0));
    // Leaves a gap and a hidden point, so the replacement below has to clear both.
    points.removePoint(1);
    points.setDrawFlag(2, false);

    const qv_Vector array[] = {{1, 1, 1}, {2, 2, 2}};
    EXPECT_FALSE(points.setPoints(-1, array));
    // A null array succeeds without changing anything, unlike the null list further down, which
    // empties the set.
    EXPECT_TRUE(points.setPoints(3, nullptr));
    EXPECT_EQ(points.getPointCount(), 3);  // both left the set as it was

    EXPECT_TRUE(points.setPoints(2, array));
    EXPECT_EQ(validIDs(points), (std::vector<int>{0, 1}));
    EXPECT_EQ(points.getHiddenCount(), 0);
    EXPECT_FLOAT_EQ(points.getPosition(1)->x, 2.0f);

    const std::vector<qv_Vector> list = {{3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    points.setPoints(&list);
    EXPECT_EQ(validIDs(points), (std::vector<int>{0, 1, 2}));
    EXPECT_FLOAT_EQ(points.getPosition(2)->x, 5.0f);
    points.setPoints(nullptr);
    EXPECT_EQ(points.getPointCount(), 0);
    EXPECT_EQ(points.getHighestID(), -1);
    // Emptying the set also restarts the numbering at 0.
    EXPECT_EQ(points.appendPoint(qv_Vector(0, 0, 0)), 0);
}

}  // namespace
