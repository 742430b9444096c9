/*
 * Stores a point set in parallel arrays indexed by point id, so an id keeps its meaning while
 * other points come and go. Removing a point clears its valid flag and puts the id into freeIDs;
 * appending takes an id from there before it lengthens the arrays. The point, hidden and coloured
 * counts and the highest id are adjusted at each change instead of recounted, so flags and colour
 * ids must be changed through these methods.
 */
#include "qvtoolkit/shape/point.h"

#include <algorithm>
#include <functional>

qv_Point::qv_Point(const std::vector<qv_Vector>* list) : qv_Shape(QV_SHAPE)
{
    setObjectType(QV_POINT);
    setPalette(&ownPalette);
    if (list)
        for (const qv_Vector& p : *list) appendPoint(p);
}

int qv_Point::appendPoint(const qv_Vector& position)
{
    int id;
    // After points 2 and 5 are removed the list is {5, 2}: the next appends get 2, then 5, then a
    // new id at the end of the arrays.
    if (!freeIDs.empty()) {
        id = freeIDs.back();
        freeIDs.pop_back();
    } else {
        id = static_cast<int>(valid.size());
        positions.emplace_back();
        valid.push_back(0);
        drawFlags.push_back(1);
        colorIDs.push_back(-1);
    }
    const std::size_t i = static_cast<std::size_t>(id);
    positions[i] = position;
    valid[i] = 1;
    drawFlags[i] = 1;
    colorIDs[i] = -1;
    ++validCount;
    highestID = std::max(highestID, id);
    return id;
}

bool qv_Point::setPoints(int count, const qv_Vector* list)
{
    // The count is tested before the pointer, so a negative count fails even with a null array.
    if (count < 0) return false;
    if (!list) return true;
    clearPoints();
    for (int i = 0; i < count; ++i) appendPoint(list[i]);
    return true;
}

void qv_Point::setPoints(const std::vector<qv_Vector>* list)
{
    clearPoints();
    if (list)
        for (const qv_Vector& p : *list) appendPoint(p);
}

void qv_Point::clearPoints()
{
    positions.clear();
    valid.clear();
    drawFlags.clear();
    colorIDs.clear();
    freeIDs.clear();
    validCount = 0;
    highestID = -1;
    hiddenCount = 0;
    coloredCount = 0;
}

bool qv_Point::isValidID(int id) const
{
    return id >= 0 && static_cast<std::size_t>(id) < valid.size() && valid[static_cast<std::size_t>(id)];
}

bool qv_Point::setPosition(int id, const qv_Vector& position)
{
    if (!isValidID(id)) return false;
    positions[static_cast<std::size_t>(id)] = position;
    return true;
}

bool qv_Point::removePoint(int id)
{
    if (!isValidID(id)) return false;
    const std::size_t i = static_cast<std::size_t>(id);
    // The counts are lowered before the flags are reset, since the old values tell whether this
    // point was counted.
    if (!drawFlags[i]) --hiddenCount;
    if (colorIDs[i] >= 0) --coloredCount;
    valid[i] = 0;
    drawFlags[i] = 1;
    colorIDs[i] = -1;
    --validCount;
    // The list is in descending order, hence std::greater: putting 5 into {7, 3} gives {7, 5, 3}.
    freeIDs.insert(std::lower_bound(freeIDs.begin(), freeIDs.end(), id, std::greater<int>()), id);
    // Steps down over ids removed earlier: with 0 to 4 in use and 3 already gone, removing 4
    // leaves 2 as the highest.
    if (id == highestID) {
        while (highestID >= 0 && !valid[static_cast<std::size_t>(highestID)]) --highestID;
    }
    return true;
}

const qv_FloatVector* qv_Point::getPosition(int id) const
{
    return isValidID(id) ? &positions[static_cast<std::size_t>(id)] : nullptr;
}

int qv_Point::getNextID(int id) const
{
    for (int i = std::max(id + 1, 0); i <= highestID; ++i)
        if (valid[static_cast<std::size_t>(i)]) return i;
    return -1;
}

bool qv_Point::setDrawFlag(int id, bool shown)
{
    if (!isValidID(id)) return false;
    std::uint8_t& flag = drawFlags[static_cast<std::size_t>(id)];
    const std::uint8_t wanted = shown ? 1 : 0;
    // Without this return, hiding a hidden point would count it twice.
    if (flag == wanted) return true;
    hiddenCount += shown ? -1 : 1;
    flag = wanted;
    return true;
}

int qv_Point::getDrawFlag(int id) const
{
    return isValidID(id) ? drawFlags[static_cast<std::size_t>(id)] : -1;
}

bool qv_Point::setColorID(int id, int colorID)
{
    if (!isValidID(id)) return false;
    std::int32_t& stored = colorIDs[static_cast<std::size_t>(id)];
    const std::int32_t wanted = colorID < 0 ? -1 : colorID;
    // The count moves only between "none" and "some": changing colour 3 to 5 leaves it alone.
    if ((stored >= 0) != (wanted >= 0)) coloredCount += wanted >= 0 ? 1 : -1;
    stored = wanted;
    return true;
}

int qv_Point::getColorID(int id) const
{
    return isValidID(id) ? colorIDs[static_cast<std::size_t>(id)] : -2;
}
