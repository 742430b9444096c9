/*
 * Keeps a vertex's position and a normal averaged on demand from the loops around it. The normal
 * sits in an optional allocation, and two flags say whether it is valid, has failed or is still
 * pending (both 0). calcNormal answers from these flags when either is set, so a settled result
 * stays until invalidateNormal clears them. oneHalf is the entry into the ring of halves that
 * calcNormal walks.
 */
#include "qvtoolkit/base/output.h"
#include "qvtoolkit/solid/detail/element_report.h"
#include "qvtoolkit/solid/elements.h"

#include <unordered_set>

qv_Vertex::qv_Vertex(std::int32_t id) : qv_Element(QV_VERTEX_KIND, id) {}

void qv_Vertex::init(std::int32_t id)
{
    resetElement(id);
    initColorRecord();
    position = qv_Vector();
    normal.reset();
    normalValid = 0;
    normalFailed = 0;
    oneHalf = nullptr;
    pointSize = -1.0;
}

// oneHalf is not assigned here, so the copy takes over no link into the other vertex's ring. The
// normal is copied by value, so the two vertices never share one allocation.
void qv_Vertex::copyValues(const qv_Vertex& other)
{
    copyElement(other);
    static_cast<qv_ColorRecord&>(*this) = other;
    position = other.position;
    if (other.normal)
        storeNormal(*other.normal);
    else
        normal.reset();
    normalValid = other.normalValid;
    normalFailed = other.normalFailed;
    pointSize = other.pointSize;
}

void qv_Vertex::storeNormal(const qv_Vector& n)
{
    if (normal)
        *normal = n;
    else
        normal = std::make_unique<qv_Vector>(n);
}

void qv_Vertex::setNormal(const qv_Vector& n)
{
    storeNormal(n);
    normalValid = 0;
    normalFailed = 0;
    if (normal->normalize())
        normalValid = 1;
    else
        normalFailed = 1;
}

// Leaves normalValid alone, since calcNormal comes here only while it is 0. A stored vector
// becomes (0, 0, 1), the same fallback that getNormal creates.
void qv_Vertex::declareNormalUndefined()
{
    normalFailed = 1;
    if (normal) normal->set(0.0, 0.0, 1.0);
}

bool qv_Vertex::calcNormal()
{
    if (normalValid || normalFailed) return normalValid != 0;
    if (!oneHalf) {
        declareNormalUndefined();
        return false;
    }
    // Around the vertex: from a half leaving it, over its edge's other half, to that one's
    // next, which leaves the vertex again. A broken ring could lead into a cycle that never
    // returns to the one half, so every half is visited once at most.
    qv_Vector sum;
    bool collected = false;
    std::unordered_set<const qv_Half*> visited;
    const qv_Half* h = oneHalf;
    do {
        if (!visited.insert(h).second) {
            qv_reportElementError("qv_Vertex", "calcNormal", 1, "Vertex", getID(), "Half", h->getID(),
                                  " Ring ERROR");
            normalFailed = 1;
            return false;
        }
        // A half without a loop adds nothing to the sum, but the walk goes on past it.
        if (qv_Loop* loop = h->getParentLoop()) {
            if (!loop->calcNormal()) {
                declareNormalUndefined();
                return false;
            }
            // Loops count equally, whatever their area: normals (1, 0, 0) and (0, 1, 0) give about
            // (0.707, 0.707, 0).
            sum += loop->getNormal();
            collected = true;
        }
        const qv_Edge* e = h->getParentEdge();
        const qv_Half* m = nullptr;
        if (e) m = h->isLeftHalf() ? e->getRightHalf() : e->getLeftHalf();
        // The fan is open here, so the walk cannot get round. The failure is recorded, but a
        // stored vector keeps its old value.
        if (!m || !m->getNext()) {
            normalFailed = 1;
            return false;
        }
        h = m->getNext();
    } while (h != oneHalf);

    if (!collected) {
        declareNormalUndefined();
        return false;
    }
    if (!sum.normalize()) {
        normalValid = 0;
        normalFailed = 1;
        return false;
    }
    storeNormal(sum);
    normalValid = 1;
    normalFailed = 0;
    return true;
}

void qv_Vertex::invalidateNormal()
{
    normalValid = 0;
    normalFailed = 0;
}

// Does not compute anything: without an earlier calcNormal or setNormal the result is the
// fallback, or whatever vector is still stored after invalidateNormal.
qv_Vector qv_Vertex::getNormal()
{
    if (!normal) normal = std::make_unique<qv_Vector>(0.0, 0.0, 1.0);
    return *normal;
}

bool qv_Vertex::Check() const
{
    if (oneHalf && oneHalf->getVertex() != this) {
        qv_reportCheckError("qv_Vertex", 1, "Vertex", getID(), "Half", oneHalf->getID(), " ERROR");
        return false;
    }
    return true;
}

void qv_Vertex::Print() const
{
    reportMessagef("Vertex[%d] = {", getID());
    reportMessagef("\tpos = (%g, %g, %g)", position.x, position.y, position.z);
    if (normalValid && normal)
        reportMessagef("\tnorm = (%g, %g, %g)", normal->x, normal->y, normal->z);
    else
        reportMessage("\tnorm = (NULL)");
    qv_printLink("pH", oneHalf, "oneH");
    reportMessage("}");
}

bool qv_Vertex::equals(const qv_Vertex& other) const
{
    return equalByIdentity(other) || (getID() == other.getID() && position == other.position &&
                                      qv_linkID(oneHalf) == qv_linkID(other.oneHalf));
}
