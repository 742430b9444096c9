/*
 * Keeps each hit as one entry at the same index in three parallel vectors, which grow and empty
 * together, so a range check against the model list alone is enough for the id and kind lookups
 * too.
 */
#include "qvtoolkit/render/pick_result.h"

qv_PickResult::qv_PickResult() : qv_BaseObject(QV_PICK_RESULT) {}

qv_Model* qv_PickResult::getModel(int i) const
{
    return inRange(i) ? models[static_cast<std::size_t>(i)] : nullptr;
}

std::int32_t qv_PickResult::getElementID(int i) const
{
    return inRange(i) ? elementIDs[static_cast<std::size_t>(i)] : -1;
}

std::int32_t qv_PickResult::getElementKind(int i) const
{
    return inRange(i) ? elementKinds[static_cast<std::size_t>(i)] : 0;
}

void qv_PickResult::clear()
{
    models.clear();
    elementIDs.clear();
    elementKinds.clear();
}

void qv_PickResult::append(qv_Model* model, std::int32_t id, std::int32_t kind)
{
    models.push_back(model);
    elementIDs.push_back(id);
    elementKinds.push_back(kind);
}
