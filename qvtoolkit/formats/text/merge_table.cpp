#include "qvtoolkit/formats/text/detail/merge_table.h"

// How the table keeps the answers of the sorted array without its quadratic growth.
//
// While every coordinate value stored is alone on its axis (no other stored value of that
// axis lies within the tolerance without being equal to it), the tolerant order is the
// exact lexicographic order on what is stored, the array is sorted exactly, and a lookup's
// answer is the stored position with the same coordinates, or a new id: a hash of the
// positions gives both. No array is kept then.
//
// The first position that is not alone (or not finite) switches the table to the ordered
// form: the array itself, in an order-statistic tree, searched with the very probes of the
// array's binary search (O(log n) probes of O(log n) each). A position that is finite and
// alone on every axis is still answered by the hash when stored (the probes cannot miss it),
// and placed by one descent of the tree when new (the probes end after all the positions
// less than it). The array keeps this property: for any two stored positions a before b
// with a > b exactly, either their first differing coordinates lie in one chain of values
// closer than the tolerance, or an earlier coordinate they share is not alone. A position
// alone on every axis lies outside every such chain, so all positions before it in the
// array compare less and all after it greater: the search is monotone, finds the one
// stored position equal to it (exact duplicates are only stored for positions that are not
// alone) or ends where any search for the first position not less would. Non-finite coordinates break that reasoning; once one is stored, every lookup
// probes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

namespace {

constexpr std::int32_t MAX_ID = std::numeric_limits<std::int32_t>::max();

struct Entry {
    qv_Vector position;
    std::int32_t id = 0;  // 0: an empty hash slot
};

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

// The bits of a coordinate, -0 taken as +0 (the two compare equal).
std::uint64_t bitsOf(double v)
{
    v += 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool isFinite(const qv_Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool sameCoordinates(const qv_Vector& a, const qv_Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool exactlyBefore(const Entry& a, const Entry& b)
{
    const qv_Vector& p = a.position;
    const qv_Vector& q = b.position;
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.z < q.z;
}

// Stored positions by their exact coordinates (open addressing, linear probing).
class PositionHash {
public:
    // The id of the stored position with these coordinates, or 0.
    std::int32_t find(const qv_Vector& p) const
    {
        if (slots.empty()) return 0;
        for (std::size_t i = hashOf(p) & mask;; i = (i + 1) & mask) {
            const Entry& slot = slots[i];
            if (slot.id == 0) return 0;
            if (sameCoordinates(slot.position, p)) return slot.id;
        }
    }

    // Stores a position that find() does not know.
    void insert(const qv_Vector& p, std::int32_t id)
    {
        if (2 * (count + 1) > slots.size()) grow();
        place(Entry{p, id});
        ++count;
    }

    std::vector<Entry> entries() const
    {
        std::vector<Entry> out;
        out.reserve(count);
        for (const Entry& slot : slots) {
            if (slot.id != 0) out.push_back(slot);
        }
        return out;
    }

    void clear()
    {
        std::vector<Entry>().swap(slots);
        count = 0;
        mask = 0;
    }

private:
    static std::uint64_t hashOf(const qv_Vector& p)
    {
        return mix(bitsOf(p.x) ^ mix(bitsOf(p.y) ^ mix(bitsOf(p.z))));
    }

    void place(const Entry& entry)
    {
        std::size_t i = hashOf(entry.position) & mask;
        while (slots[i].id != 0) i = (i + 1) & mask;
        slots[i] = entry;
    }

    void grow()
    {
        std::vector<Entry> old(slots.size() < 1024 ? 1024 : 2 * slots.size());
        old.swap(slots);
        mask = slots.size() - 1;
        for (const Entry& slot : old) {
            if (slot.id != 0) place(slot);
        }
    }

    std::vector<Entry> slots;
    std::size_t count = 0;
    std::size_t mask = 0;
};

// The distinct finite values stored on one axis, hashed by buckets wider than the tolerance,
// so that the values near a value lie in its bucket and the two next to it. Eight
// neighbouring buckets share one hash home, so that the three are usually one probe run.
class AxisValues {
public:
    // Whether no stored value other than v lies within the tolerance of v. May answer false
    // for a value that is alone, in a stretch crowded with values (never the other way).
    bool alone(double v) const
    {
        if (std::fabs(v) >= WIDE) return true;
        const std::int64_t bucket = bucketOf(v);
        if (!crowded.empty()) {
            for (std::int64_t b = bucket - 1; b <= bucket + 1; ++b) {
                if (crowded.count(b) != 0) return false;
            }
        }
        const std::int64_t groupLow = (bucket - 1) >> GROUP_BITS;
        const std::int64_t groupHigh = (bucket + 1) >> GROUP_BITS;
        for (std::int64_t group = groupLow; group <= groupHigh; ++group) {
            if (slots.empty()) break;
            for (std::size_t i = homeOf(group);; i = (i + 1) & mask) {
                const double u = slots[i];
                if (std::isnan(u)) break;
                if (u != v && std::fabs(u - v) < QV_VECTOR_TOLERANCE) return false;
            }
        }
        return true;
    }

    void add(double v)
    {
        if (std::fabs(v) >= WIDE) return;
        if (2 * (count + 1) > slots.size()) grow();
        const std::int64_t bucket = bucketOf(v);
        int inBucket = 0;
        std::size_t i = homeOf(bucket >> GROUP_BITS);
        for (; !std::isnan(slots[i]); i = (i + 1) & mask) {
            if (slots[i] == v) return;
            if (bucketOf(slots[i]) == bucket) ++inBucket;
        }
        if (inBucket >= BUCKET_LIMIT) {
            crowded.insert(bucket);  // answered "not alone" from now on, whatever is added
            return;
        }
        slots[i] = v;
        ++count;
    }

    void clear()
    {
        std::vector<double>().swap(slots);
        std::unordered_set<std::int64_t>().swap(crowded);
        count = 0;
        mask = 0;
    }

private:
    // From 2^20 on, neighbouring doubles lie farther apart than the tolerance.
    static constexpr double WIDE = 1048576.0;
    // Buckets are 2^-39 (about 1.8e-12) wide: exact to compute (scaling by a power of two
    // loses nothing below 2^20), and wider than the tolerance.
    static constexpr double BUCKETS_PER_UNIT = 549755813888.0;  // 2^39
    static constexpr int GROUP_BITS = 3;
    static constexpr int BUCKET_LIMIT = 4;

    static std::int64_t bucketOf(double v) { return static_cast<std::int64_t>(std::floor(v * BUCKETS_PER_UNIT)); }
    std::size_t homeOf(std::int64_t group) const { return mix(static_cast<std::uint64_t>(group)) & mask; }

    void grow()
    {
        std::vector<double> old(slots.size() < 1024 ? 1024 : 2 * slots.size(),
                                std::numeric_limits<double>::quiet_NaN());
        old.swap(slots);
        mask = slots.size() - 1;
        for (double v : old) {
            if (std::isnan(v)) continue;
            std::size_t i = homeOf(bucketOf(v) >> GROUP_BITS);
            while (!std::isnan(slots[i])) i = (i + 1) & mask;
            slots[i] = v;
        }
    }

    std::vector<double> slots;  // NaN: empty
    std::unordered_set<std::int64_t> crowded;
    std::size_t count = 0;
    std::size_t mask = 0;
};

// The array of the table: entries in array order in a B+ tree whose inner nodes count the
// entries below each child, so that the entry at a rank is found, and an entry inserted at
// a rank, in O(log n).
class RankedSequence {
public:
    std::size_t size() const { return total; }

    const Entry& at(std::size_t rank)
    {
        // The last leaf found answers the probes that fall into it (the search's last ones).
        if (cached && rank >= cachedStart && rank - cachedStart < nodes[cachedLeaf].entries.size()) {
            return nodes[cachedLeaf].entries[rank - cachedStart];
        }
        std::uint32_t n = root;
        std::size_t r = rank;
        while (!nodes[n].leaf) {
            const Node& node = nodes[n];
            std::size_t i = 0;
            while (r >= node.counts[i]) r -= node.counts[i++];
            n = node.children[i];
        }
        cached = true;
        cachedLeaf = n;
        cachedStart = rank - r;
        return nodes[n].entries[r];
    }

    // The number of entries that compare less than p, found by one descent. Right only when
    // the entries less than p all come first (as for a position alone on every axis).
    std::size_t rankOf(const qv_Vector& p) const
    {
        std::size_t rank = 0;
        std::uint32_t n = root;
        while (!nodes.empty() && !nodes[n].leaf) {
            const Node& node = nodes[n];
            // The last child whose first entry is less: the others begin at or after p.
            const auto after = std::partition_point(node.firsts.begin() + 1, node.firsts.end(),
                                                    [&p](const qv_Vector& first) { return first < p; });
            const std::size_t child = static_cast<std::size_t>(after - node.firsts.begin()) - 1;
            for (std::size_t i = 0; i < child; ++i) rank += node.counts[i];
            n = node.children[child];
        }
        if (nodes.empty()) return 0;
        const std::vector<Entry>& entries = nodes[n].entries;
        const auto at = std::partition_point(entries.begin(), entries.end(),
                                             [&p](const Entry& entry) { return entry.position < p; });
        return rank + static_cast<std::size_t>(at - entries.begin());
    }

    void insert(std::size_t rank, const Entry& entry)
    {
        if (nodes.empty()) {
            nodes.emplace_back();
            root = 0;
        }
        cached = false;
        path.clear();
        std::uint32_t n = root;
        std::size_t r = rank;
        while (!nodes[n].leaf) {
            Node& node = nodes[n];
            std::size_t i = 0;
            while (i + 1 < node.children.size() && r > node.counts[i]) r -= node.counts[i++];
            ++node.counts[i];
            if (r == 0) node.firsts[i] = entry.position;  // it becomes the child's first
            path.emplace_back(n, i);
            n = node.children[i];
        }
        std::vector<Entry>& entries = nodes[n].entries;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(r), entry);
        ++total;
        std::uint32_t child = n;
        while (overfull(child)) {
            const std::uint32_t sibling = split(child);
            if (path.empty()) {
                const std::uint32_t top = newNode(false);
                nodes[top].children = {child, sibling};
                nodes[top].counts = {countOf(child), countOf(sibling)};
                nodes[top].firsts = {firstOf(child), firstOf(sibling)};
                root = top;
                break;
            }
            const auto [parent, i] = path.back();
            path.pop_back();
            Node& node = nodes[parent];
            const auto next = static_cast<std::ptrdiff_t>(i) + 1;
            node.counts[i] = countOf(child);
            node.children.insert(node.children.begin() + next, sibling);
            node.counts.insert(node.counts.begin() + next, countOf(sibling));
            node.firsts.insert(node.firsts.begin() + next, firstOf(sibling));
            child = parent;
        }
    }

    // Replaces the content by the entries, in their order.
    void assign(const std::vector<Entry>& ordered)
    {
        clear();
        std::vector<std::uint32_t> level;
        std::vector<std::size_t> levelCounts;
        for (std::size_t i = 0; i < ordered.size(); i += LEAF_FILL) {
            const std::size_t end = std::min(ordered.size(), i + LEAF_FILL);
            const std::uint32_t leaf = newNode(true);
            nodes[leaf].entries.assign(ordered.begin() + static_cast<std::ptrdiff_t>(i),
                                       ordered.begin() + static_cast<std::ptrdiff_t>(end));
            level.push_back(leaf);
            levelCounts.push_back(end - i);
        }
        if (level.empty()) return;
        while (level.size() > 1) {
            std::vector<std::uint32_t> upper;
            std::vector<std::size_t> upperCounts;
            for (std::size_t i = 0; i < level.size(); i += FAN_FILL) {
                const std::size_t end = std::min(level.size(), i + FAN_FILL);
                const std::uint32_t node = newNode(false);
                std::size_t sum = 0;
                for (std::size_t k = i; k < end; ++k) {
                    nodes[node].children.push_back(level[k]);
                    nodes[node].counts.push_back(levelCounts[k]);
                    nodes[node].firsts.push_back(firstOf(level[k]));
                    sum += levelCounts[k];
                }
                upper.push_back(node);
                upperCounts.push_back(sum);
            }
            level.swap(upper);
            levelCounts.swap(upperCounts);
        }
        root = level.front();
        total = ordered.size();
    }

    void clear()
    {
        std::vector<Node>().swap(nodes);
        root = 0;
        total = 0;
        cached = false;
    }

private:
    static constexpr std::size_t LEAF_MAX = 128;
    static constexpr std::size_t FAN_MAX = 64;
    static constexpr std::size_t LEAF_FILL = 96;  // filled less than full, so that inserts rarely split
    static constexpr std::size_t FAN_FILL = 48;

    struct Node {
        bool leaf = true;
        std::vector<Entry> entries;           // a leaf's entries
        std::vector<std::uint32_t> children;  // an inner node's children
        std::vector<std::size_t> counts;      // and the number of entries below each
        std::vector<qv_Vector> firsts;        // and the position of the first entry below each
    };

    const qv_Vector& firstOf(std::uint32_t n) const
    {
        const Node& node = nodes[n];
        return node.leaf ? node.entries.front().position : node.firsts.front();
    }

    std::uint32_t newNode(bool leaf)
    {
        nodes.emplace_back();
        nodes.back().leaf = leaf;
        return static_cast<std::uint32_t>(nodes.size() - 1);
    }

    bool overfull(std::uint32_t n) const
    {
        const Node& node = nodes[n];
        return node.leaf ? node.entries.size() > LEAF_MAX : node.children.size() > FAN_MAX;
    }

    std::size_t countOf(std::uint32_t n) const
    {
        const Node& node = nodes[n];
        if (node.leaf) return node.entries.size();
        std::size_t sum = 0;
        for (std::size_t c : node.counts) sum += c;
        return sum;
    }

    // Moves the upper half of a node into a new node that follows it; returns the new node.
    std::uint32_t split(std::uint32_t n)
    {
        const std::uint32_t sibling = newNode(nodes[n].leaf);
        Node& node = nodes[n];
        Node& upper = nodes[sibling];
        if (node.leaf) {
            const std::size_t half = node.entries.size() / 2;
            upper.entries.assign(node.entries.begin() + static_cast<std::ptrdiff_t>(half), node.entries.end());
            node.entries.resize(half);
        } else {
            const std::size_t half = node.children.size() / 2;
            upper.children.assign(node.children.begin() + static_cast<std::ptrdiff_t>(half), node.children.end());
            upper.counts.assign(node.counts.begin() + static_cast<std::ptrdiff_t>(half), node.counts.end());
            upper.firsts.assign(node.firsts.begin() + static_cast<std::ptrdiff_t>(half), node.firsts.end());
            node.children.resize(half);
            node.counts.resize(half);
            node.firsts.resize(half);
        }
        return sibling;
    }

    std::vector<Node> nodes;
    std::uint32_t root = 0;
    std::size_t total = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> path;  // the inner nodes an insert went through
    bool cached = false;
    std::uint32_t cachedLeaf = 0;
    std::size_t cachedStart = 0;
};

}  // namespace

class qv_MergeTable::Impl {
public:
    std::int32_t lookup(const qv_Vector& p, bool& added)
    {
        added = false;
        const bool finite = isFinite(p);
        if (!ordered) {
            if (finite) {
                const std::int32_t id = exact.find(p);
                if (id != 0) return id;
                if (alone(p)) {
                    if (count == static_cast<std::size_t>(MAX_ID)) return 0;
                    const std::int32_t fresh = static_cast<std::int32_t>(++count);
                    exact.insert(p, fresh);
                    addValues(p);
                    added = true;
                    return fresh;
                }
            }
            enterOrderedForm();
        }
        if (finite && !unusual && alone(p)) {
            // The search cannot miss a position alone on every axis, nor put a new one
            // elsewhere than after all the positions less than it.
            const std::int32_t id = exact.find(p);
            if (id != 0) return id;
            return insert(sequence.rankOf(p), p, added);
        }
        return search(p, added);
    }

    std::size_t size() const { return count; }

    void clear()
    {
        exact.clear();
        for (AxisValues& axis : axes) axis.clear();
        sequence.clear();
        ordered = false;
        unusual = false;
        count = 0;
    }

private:
    bool alone(const qv_Vector& p) const { return axes[0].alone(p.x) && axes[1].alone(p.y) && axes[2].alone(p.z); }

    void addValues(const qv_Vector& p)
    {
        axes[0].add(p.x);
        axes[1].add(p.y);
        axes[2].add(p.z);
    }

    // The array is the stored positions in exact lexicographic order (what the search has
    // built while every value was alone).
    void enterOrderedForm()
    {
        std::vector<Entry> entries = exact.entries();
        std::sort(entries.begin(), entries.end(), exactlyBefore);
        sequence.assign(entries);
        ordered = true;
    }

    // The array's binary search, and the insertion where it ends.
    std::int32_t search(const qv_Vector& p, bool& added)
    {
        std::size_t lo = 0;
        std::size_t hi = sequence.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const Entry& entry = sequence.at(mid);
            if (entry.position < p) {
                lo = mid + 1;
            } else if (entry.position > p) {
                hi = mid;
            } else {
                return entry.id;
            }
        }
        return insert(lo, p, added);
    }

    // A new position at its place in the array.
    std::int32_t insert(std::size_t rank, const qv_Vector& p, bool& added)
    {
        if (count == static_cast<std::size_t>(MAX_ID)) return 0;
        const std::int32_t fresh = static_cast<std::int32_t>(++count);
        sequence.insert(rank, Entry{p, fresh});
        added = true;
        if (!isFinite(p)) {
            unusual = true;
        } else if (!unusual) {
            // An exact duplicate (stored only for a position that is not alone) keeps the
            // hash's first entry: the hash never answers for such coordinates.
            if (exact.find(p) == 0) exact.insert(p, fresh);
            addValues(p);
        }
        return fresh;
    }

    PositionHash exact;
    AxisValues axes[3];
    RankedSequence sequence;
    bool ordered = false;  // the sequence holds the array
    bool unusual = false;  // a non-finite coordinate is stored: every lookup searches
    std::size_t count = 0;
};

qv_MergeTable::qv_MergeTable() : impl(std::make_unique<Impl>()) {}
qv_MergeTable::~qv_MergeTable() = default;

std::int32_t qv_MergeTable::lookup(const qv_Vector& position, bool& added) { return impl->lookup(position, added); }
std::size_t qv_MergeTable::size() const { return impl->size(); }
void qv_MergeTable::clear() { impl->clear(); }

std::int32_t qv_addVertex(std::vector<qv_Vector>& positions, qv_MergeTable& table, bool merge,
                          const qv_Vector& position)
{
    if (merge) {
        bool added = false;
        const std::int32_t id = table.lookup(position, added);
        if (added) positions.push_back(position);
        return id;
    }
    if (positions.size() >= static_cast<std::size_t>(MAX_ID)) return 0;
    positions.push_back(position);
    return static_cast<std::int32_t>(positions.size());
}
