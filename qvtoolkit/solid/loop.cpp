#include "qvtoolkit/base/output.h"
#include "qvtoolkit/solid/detail/element_report.h"
#include "qvtoolkit/solid/elements.h"

#include <unordered_set>

qv_Loop::qv_Loop(std::int32_t id) : qv_Element(QV_LOOP_KIND, id) {}

void qv_Loop::init(std::int32_t id)
{
    resetElement(id);
    initColorRecord();
    oneHalf = nullptr;
    parentShell = nullptr;
    normal = qv_Vector();
    normalValid = 0;
    normalFailed = 0;
    normalExplicit = 0;
    tesselationDirty = 1;
    value = 0;
    tesselationPoints.clear();
    tesselationVertexIDs.clear();
    refID = -1;
}

void qv_Loop::copyValues(const qv_Loop& other)
{
    copyElement(other);
    static_cast<qv_ColorRecord&>(*this) = other;
    normal = other.normal;
    normalValid = other.normalValid;
    normalFailed = other.normalFailed;
    normalExplicit = other.normalExplicit;
    tesselationDirty = other.tesselationDirty;
    value = other.value;
    // The corners name vertices by id, so the tesselation holds in the copy as well.
    tesselationPoints = other.tesselationPoints;
    tesselationVertexIDs = other.tesselationVertexIDs;
    refID = other.refID;
}

void qv_Loop::setNormal(const qv_Vector& n)
{
    normal = n;
    normalValid = 0;
    normalFailed = 0;
    normalExplicit = 1;
    if (normal.normalize())
        normalValid = 1;
    else
        normalFailed = 1;
}

bool qv_Loop::calcNormal()
{
    if (normalValid || normalFailed) return normalValid != 0;
    // Sum of the cross products of consecutive corners (exact for planar rings, a sound
    // average for bent ones). A ring that runs into a cycle without returning to the one
    // half is refused rather than walked for ever.
    qv_Vector sum;
    bool ringClosed = oneHalf != nullptr;
    std::unordered_set<const qv_Half*> visited;
    for (const qv_Half* h = oneHalf; ringClosed;) {
        if (!visited.insert(h).second) {
            qv_reportElementError("qv_Loop", "calcNormal", 1, "Loop", getID(), "Half", h->getID(),
                                  " Ring ERROR");
            ringClosed = false;
            break;
        }
        const qv_Half* n = h->getNext();
        if (!n || !h->getVertex() || !n->getVertex()) {
            ringClosed = false;
            break;
        }
        const qv_Vector& a = h->getVertex()->getPosition();
        const qv_Vector& b = n->getVertex()->getPosition();
        sum += qv_Vector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        h = n;
        if (h == oneHalf) break;
    }
    normalExplicit = 0;
    if (ringClosed && sum.normalize()) {
        normal = sum;
        normalValid = 1;
        normalFailed = 0;
        return true;
    }
    normalValid = 0;
    normalFailed = 1;
    return false;
}

void qv_Loop::invalidateNormal()
{
    normalValid = 0;
    normalFailed = 0;
    normalExplicit = 0;
}

bool qv_Loop::setTesselation(const std::vector<qv_Vector>& points, const std::vector<std::int32_t>& vertexIDs)
{
    if (points.size() != vertexIDs.size() || points.size() % 3 != 0) return false;
    tesselationPoints = points;
    tesselationVertexIDs = vertexIDs;
    tesselationDirty = 0;
    return true;
}

bool qv_Loop::Check() const
{
    if (!oneHalf || oneHalf->getParentLoop() != this) {
        qv_reportCheckError("qv_Loop", 1, "Loop", getID(), "Half", qv_linkID(oneHalf), " ERROR");
        return false;
    }
    // Stopping at the first fault also bounds the walk: while every next leads back through
    // its prev, the ring cannot enter a cycle that misses the one half.
    const qv_Half* h = oneHalf;
    do {
        int code = 0;
        if (h->getParentLoop() != this)
            code = 2;
        else if (!h->getNext())
            code = 3;
        else if (h->getNext()->getPrev() != h)
            code = 4;
        if (code) {
            qv_reportCheckError("qv_Loop", code, "Loop", getID(), "Half", h->getID(), " ERROR");
            return false;
        }
        h = h->getNext();
    } while (h != oneHalf);
    return true;
}

void qv_Loop::Print() const
{
    reportMessagef("Loop[%d] = {", getID());
    qv_printLink("1H", oneHalf);
    reportMessage("}");
}

bool qv_Loop::equals(const qv_Loop& other) const
{
    return equalByIdentity(other) || (getID() == other.getID() && qv_linkID(oneHalf) == qv_linkID(other.oneHalf));
}
