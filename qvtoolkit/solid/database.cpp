/*
 * Stores the vertices, half edges, edges, loops and shells of a half-edge model in five tables
 * built from one template. Each table pairs a pool, which knows the ids in use, with an array that
 * owns the elements. Removing an element releases its id but leaves the object in the array, so
 * lookups ask the pool first. Copying takes two passes, values for all five tables and then links,
 * because elements point at one another across tables.
 */
#include "qvtoolkit/solid/database.h"

#include "qvtoolkit/base/output.h"

#include <cstddef>

namespace {

// Ids start at 1, so the element with id i lives at index i - 1.
std::size_t indexOf(std::int32_t id) { return static_cast<std::size_t>(id) - 1; }

// Calls f(element here, its counterpart) for every element in use in the other table; the
// two arrays have the same size after a copy.
template <class Table, class F>
void forEachCopied(Table& here, const Table& other, F f)
{
    // Deleted elements still occupy a slot in the array, so the membership test is needed to skip
    // them.
    for (std::size_t i = 0; i < other.elements.size(); ++i)
        if (other.contains(other.elements[i].get())) f(*here.elements[i], *other.elements[i]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One kind's table

template <class T>
T* qv_DataBase::Table<T>::create()
{
    const std::int32_t id = pool.take();
    if (id < 1) return nullptr;  // every id is in use
    // The array always reaches the highest id; growing up to the id keeps even a damaged
    // pool from indexing past it.
    while (elements.size() <= indexOf(id)) elements.push_back(std::make_unique<T>());
    // A reused id finds its old object already in place and init prepares it again, so a pointer
    // kept from before the removal now sees the new element. With three elements stored, id 4
    // first adds one object and then uses index 3.
    T* element = elements[indexOf(id)].get();
    element->init(id);
    return element;
}

template <class T>
bool qv_DataBase::Table<T>::remove(std::int32_t id)
{
    // Going through get makes a second removal of the same id return false instead of releasing it
    // twice.
    T* element = get(id);
    if (!element) return false;
    pool.release(id);
    // The object is reset, not freed, so its address stays valid until the array shrinks or is
    // cleared.
    element->resetElement(-1);
    return true;
}

template <class T>
bool qv_DataBase::Table<T>::contains(const T* element) const
{
    // Looks the element's own id up and compares addresses. An element of another database may
    // carry an id in use here, but it lives at a different address and is refused. The pointer
    // must still refer to a live object, because its id is read.
    return element && get(element->getID()) == element;
}

template <class T>
T* qv_DataBase::Table<T>::get(std::int32_t id) const
{
    // The pool is asked first, since the array also holds removed elements. The bounds test covers
    // an id the pool knows but the array does not reach; an id of 0 would wrap to a huge index and
    // fail it too.
    if (!pool.exists(id) || indexOf(id) >= elements.size()) return nullptr;
    return elements[indexOf(id)].get();
}

template <class T>
T* qv_DataBase::Table<T>::next(const T* element) const
{
    // Null starts a walk: the search then begins one below the pool's lowest id. The walk ends
    // when get finds no element for the id the pool returns.
    return get(pool.next(element ? element->getID() : pool.getLowest() - 1));
}

template <class T>
T* qv_DataBase::Table<T>::last() const
{
    return get(pool.last());
}

template <class T>
void qv_DataBase::Table<T>::clear()
{
    // Numbering restarts at 1 along with the emptied array, which keeps the id-to-index rule true.
    // Every element pointer handed out earlier is now dangling.
    pool.reset(1);
    elements.clear();
}

template <class T>
void qv_DataBase::Table<T>::copyValues(const Table& other)
{
    pool = other.pool;
    const std::size_t size = other.elements.size();
    // Objects in the common part are reused, so their addresses survive the copy. With 5 elements
    // here and 3 in the source, the last two are freed; with 2 here, one is added.
    if (elements.size() > size) elements.resize(size);
    while (elements.size() < size) elements.push_back(std::make_unique<T>());
    for (std::size_t i = 0; i < size; ++i) {
        const T* source = other.elements[i].get();
        if (other.contains(source))
            elements[i]->copyValues(*source);
        else
            // Not in use in the copy either: a plain deleted element, with no id and no
            // links left into elements the copy may just have freed.
            elements[i]->init(-1);
    }
}

template <class T>
bool qv_DataBase::Table<T>::equals(const Table& other) const
{
    // Elements are paired by their position in the two walks, not by looking up equal ids, so gaps
    // left by removals do not matter to the pairing itself.
    const T* a = next(nullptr);
    const T* b = other.next(nullptr);
    for (; a && b; a = next(a), b = other.next(b))
        if (!a->equals(*b)) return false;
    // Both walks must end together; a table with 2 elements does not equal one with 3 even if the
    // first two match.
    return !a && !b;
}

template <class T>
void qv_DataBase::Table<T>::print(std::int32_t id, const char* function, const char* message) const
{
    // An id of -1 selects every element in use; an empty table then prints nothing and reports no
    // error.
    if (id == -1) {
        for (const auto& element : elements)
            if (contains(element.get())) element->Print();
        return;
    }
    if (const T* element = get(id)) {
        element->Print();
        return;
    }
    reportError("qv_DataBase", function, 1, message);
}

template <class T>
bool qv_DataBase::Table<T>::check(std::int32_t id, const char* function, const char* message) const
{
    if (id == -1) {
        bool ok = true;
        for (const auto& element : elements)
            if (contains(element.get())) ok = element->Check() && ok;
        return ok;
    }
    if (const T* element = get(id)) return element->Check();
    reportError("qv_DataBase", function, 1, message);
    return false;
}

// The template's member bodies are in a source file, so these instantiations provide the code that
// other source files link against. A new element kind needs its own line here.
template struct qv_DataBase::Table<qv_Vertex>;
template struct qv_DataBase::Table<qv_Half>;
template struct qv_DataBase::Table<qv_Edge>;
template struct qv_DataBase::Table<qv_Loop>;
template struct qv_DataBase::Table<qv_Shell>;

// ---------------------------------------------------------------------------------------------
// Database

qv_DataBase::qv_DataBase() = default;
qv_DataBase::~qv_DataBase() = default;

void qv_DataBase::clear()
{
    vertices.clear();
    halves.clear();
    edges.clear();
    loops.clear();
    shells.clear();
}

void qv_DataBase::copy(const qv_DataBase& other)
{
    if (&other == this) return;
    vertices.copyValues(other.vertices);
    halves.copyValues(other.halves);
    edges.copyValues(other.edges);
    loops.copyValues(other.loops);
    shells.copyValues(other.shells);
    // Has to come after all five copies: a half edge links to vertices, edges and loops, and edges
    // and loops link back to half edges, so no table order would have every target ready.
    relink(other);
}

void qv_DataBase::relink(const qv_DataBase& other)
{
    // Links are taken by id, so the copy never points into the other database.
    forEachCopied(vertices, other.vertices, [&](qv_Vertex& v, const qv_Vertex& source) {
        // The source's link is reduced to an id and looked up in this database's table. An id not
        // in use there gives null, so a link to a removed element is not carried over.
        v.setOneHalf(halves.get(qv_linkID(source.getOneHalf())));
    });
    forEachCopied(halves, other.halves, [&](qv_Half& h, const qv_Half& source) {
        h.setVertex(vertices.get(qv_linkID(source.getVertex())));
        h.setNext(halves.get(qv_linkID(source.getNext())));
        h.setPrev(halves.get(qv_linkID(source.getPrev())));
        h.setParentEdge(edges.get(qv_linkID(source.getParentEdge())));
        h.setParentLoop(loops.get(qv_linkID(source.getParentLoop())));
    });
    forEachCopied(edges, other.edges, [&](qv_Edge& e, const qv_Edge& source) {
        e.setLeftHalf(halves.get(qv_linkID(source.getLeftHalf())));
        e.setRightHalf(halves.get(qv_linkID(source.getRightHalf())));
    });
    forEachCopied(loops, other.loops, [&](qv_Loop& l, const qv_Loop& source) {
        l.setOneHalf(halves.get(qv_linkID(source.getOneHalf())));
        l.setParentShell(shells.get(qv_linkID(source.getParentShell())));
    });
    forEachCopied(shells, other.shells, [&](qv_Shell& s, const qv_Shell& source) {
        s.setOneLoop(loops.get(qv_linkID(source.getOneLoop())));
    });
}

bool qv_DataBase::equal(const qv_DataBase& other) const
{
    // Stops at the first table that differs, so the later ones are not compared.
    return vertices.equals(other.vertices) && halves.equals(other.halves) && edges.equals(other.edges) &&
           loops.equals(other.loops) && shells.equals(other.shells);
}

// Each wrapper passes its own name, so an error report names the public function called and not
// the shared table method.
void qv_DataBase::VPrint(std::int32_t id) const { vertices.print(id, "VPrint", "Vertex Admin Error."); }
void qv_DataBase::HPrint(std::int32_t id) const { halves.print(id, "HPrint", "Half Edge Admin Error."); }
void qv_DataBase::EPrint(std::int32_t id) const { edges.print(id, "EPrint", "Edge Admin Error."); }
void qv_DataBase::LPrint(std::int32_t id) const { loops.print(id, "LPrint", "Loop Admin Error."); }
void qv_DataBase::SPrint(std::int32_t id) const { shells.print(id, "SPrint", "Shell Admin Error."); }

bool qv_DataBase::VCheck(std::int32_t id) const { return vertices.check(id, "VCheck", "Vertex Admin Error."); }
bool qv_DataBase::HCheck(std::int32_t id) const { return halves.check(id, "HCheck", "Half Edge Admin Error."); }
bool qv_DataBase::ECheck(std::int32_t id) const { return edges.check(id, "ECheck", "Edge Admin Error."); }
bool qv_DataBase::LCheck(std::int32_t id) const { return loops.check(id, "LCheck", "Loop Admin Error"); }
bool qv_DataBase::SCheck(std::int32_t id) const { return shells.check(id, "SCheck", "Shell Admin Error"); }

bool qv_DataBase::checkAll() const
{
    bool ok = VCheck(-1);
    // The call comes before && ok so that all five tables are checked and can report their
    // problems, even when an earlier one has failed.
    ok = HCheck(-1) && ok;
    ok = ECheck(-1) && ok;
    ok = LCheck(-1) && ok;
    ok = SCheck(-1) && ok;
    return ok;
}
