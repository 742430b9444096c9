#ifndef QVTOOLKIT_RENDER_PICK_RESULT_H
#define QVTOOLKIT_RENDER_PICK_RESULT_H

#include "qvtoolkit/shape/base_object.h"

#include <cstdint>
#include <vector>

class qv_Model;

// Kinds of element a pick reports.
enum qv_PickedKind : std::int32_t {
    QV_PICKED_VERTEX = 49,
    QV_PICKED_EDGE = 51,
    QV_PICKED_FACE = 52
};

// What a selection pass found: for each hit, the model (not owned), the id of the vertex,
// edge or face within the model's shape, and the kind of that element, in drawing order.
class qv_PickResult : public qv_BaseObject {
public:
    qv_PickResult();
    qv_PickResult(const qv_PickResult& other) = default;
    qv_PickResult& operator=(const qv_PickResult& other) = default;

    int size() const { return static_cast<int>(models.size()); }
    // Null, -1 and 0 respectively for an index out of range.
    qv_Model* getModel(int i) const;
    std::int32_t getElementID(int i) const;
    std::int32_t getElementKind(int i) const;

    void clear();
    void append(qv_Model* model, std::int32_t id, std::int32_t kind);

private:
    bool inRange(int i) const { return i >= 0 && i < size(); }

    std::vector<qv_Model*> models;
    std::vector<std::int32_t> elementIDs;
    std::vector<std::int32_t> elementKinds;
};

#endif
