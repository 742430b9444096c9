#ifndef QVTOOLKIT_SHAPE_POINT_H
#define QVTOOLKIT_SHAPE_POINT_H

#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/palette.h"
#include "qvtoolkit/shape/shape.h"

#include <cstdint>
#include <vector>

// Point-set shape: positions addressed by point id, each point with a draw flag and an
// optional colour id into the shape's palette. Removed ids are handed out again (lowest
// first) before new ones. The material mode stays "unset" until changed, so a point set is
// drawn with its model's colour.
class qv_Point : public qv_Shape {
public:
    // Appends the listed positions in order (none for null).
    explicit qv_Point(const std::vector<qv_Vector>* positions = nullptr);
    qv_Point(const qv_Point&) = delete;
    qv_Point& operator=(const qv_Point&) = delete;

    // Adds a shown point without a colour id; returns its id.
    int appendPoint(const qv_Vector& position);
    // Replaces all points by the array, in order (ids from 0). A negative count fails and a
    // null array succeeds, both changing nothing.
    bool setPoints(int count, const qv_Vector* positions);
    // Replaces all points by the list; a null list leaves the set empty.
    void setPoints(const std::vector<qv_Vector>* positions);
    // Removes every point; ids start again at 0.
    void clearPoints();

    bool setPosition(int id, const qv_Vector& position);  // false for an invalid id
    bool removePoint(int id);                             // false for an invalid id
    // The position of a valid id; null for an invalid one.
    const qv_FloatVector* getPosition(int id) const;

    bool isValidID(int id) const;
    int getPointCount() const { return validCount; }
    int getHighestID() const { return highestID; }  // -1 when there is no point
    // Valid ids in increasing order: first for -1, then the next after id; -1 at the end.
    int getNextID(int id) const;

    // 1 shown, 0 hidden; -1 for an invalid id.
    bool setDrawFlag(int id, bool shown);
    int getDrawFlag(int id) const;
    int getHiddenCount() const { return hiddenCount; }

    // A negative colour id stores -1 (none); reading an invalid point id gives -2.
    bool setColorID(int id, int colorID);
    int getColorID(int id) const;
    int getColoredCount() const { return coloredCount; }

    // Positions indexed by id (entries of removed ids are stale), for drawing.
    const std::vector<qv_FloatVector>& getPositionArray() const { return positions; }

private:
    qv_Palette ownPalette;
    std::vector<qv_FloatVector> positions;
    std::vector<std::uint8_t> valid;
    std::vector<std::uint8_t> drawFlags;
    std::vector<std::int32_t> colorIDs;
    std::vector<int> freeIDs;  // kept sorted, highest first, so the lowest is at the back
    int validCount = 0;
    int highestID = -1;
    int hiddenCount = 0;
    int coloredCount = 0;
};

#endif
