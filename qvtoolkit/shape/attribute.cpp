/*
 * Stores user data under integer or string keys in pairs of parallel arrays that are searched
 * linearly. Templates do the work on one pair, and a macro turns them into the set, get, exist and
 * delete methods for six combinations of key and value. The store is created by the first setter
 * call with a valid key; before that, lookups and deletes meet a null pointer and answer as for a
 * missing key. A delete overwrites the key alone, and a later insert can take the slot over.
 */
#include "qvtoolkit/shape/attribute.h"

#include "qvtoolkit/base/output.h"

#include <cstddef>

namespace {

bool validKey(std::int32_t key) { return key >= 0; }
bool validKey(const std::string& key) { return !key.empty(); }
// The marker written here must be a value that validKey rejects, because setIn recognises a free
// slot by that test.
void markDeleted(std::int32_t& key) { key = -1; }
void markDeleted(std::string& key) { key.clear(); }

constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

template <class K>
std::size_t findKey(const std::vector<K>& keys, const K& key)
{
    if (!validKey(key)) return kMissing;  // a deleted slot never matches
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return i;
    return kMissing;
}

// The caller has checked the key; an invalid one would be stored in a slot that still counts as
// free. With keys {5, -1, 9}, setting 7 fills slot 1 and returns false, while setting 9 overwrites
// slot 2 and returns true.
template <class K, class V>
bool setIn(std::vector<K>& keys, std::vector<V>& values, const K& key, const V& value)
{
    // The search for the key comes before the search for a free slot: in {5, -1, 9} the key 9
    // would otherwise be added again in slot 1.
    const std::size_t present = findKey(keys, key);
    const bool replaced = present != kMissing;
    std::size_t slot = present;
    for (std::size_t i = 0; i < keys.size() && slot == kMissing; ++i)
        if (!validKey(keys[i])) slot = i;  // the lowest deleted slot is reused
    if (slot == kMissing) {
        slot = keys.size();
        keys.push_back(key);
    } else {
        keys[slot] = key;
    }
    if (slot >= values.size()) values.resize(slot + 1);
    values[slot] = value;
    return replaced;
}

template <class K, class V>
V getFrom(const qv_AttributeStore* store, std::vector<K> qv_AttributeStore::*keys,
          std::vector<V> qv_AttributeStore::*values, const K& key)
{
    if (!store) return V();
    const std::size_t slot = findKey(store->*keys, key);
    if (slot == kMissing || slot >= (store->*values).size()) return V();
    return (store->*values)[slot];
}

// Tells a stored 0 or empty string apart from a missing key, which getFrom answers alike.
template <class K>
bool existIn(const qv_AttributeStore* store, std::vector<K> qv_AttributeStore::*keys, const K& key)
{
    return store && findKey(store->*keys, key) != kMissing;
}

template <class K>
bool deleteFrom(qv_AttributeStore* store, std::vector<K> qv_AttributeStore::*keys, const K& key)
{
    if (!store) return false;
    const std::size_t slot = findKey(store->*keys, key);
    if (slot == kMissing) return false;
    markDeleted((store->*keys)[slot]);
    return true;
}

void keyError(const char* functionName) { reportError("qv_Attribute", functionName, 1, "Key Value Error."); }

}  // namespace

qv_Attribute::qv_Attribute(const qv_Attribute& other)
    : store(other.store ? std::make_unique<qv_AttributeStore>(*other.store) : nullptr)
{
}

qv_Attribute& qv_Attribute::operator=(const qv_Attribute& other)
{
    // The copy is finished before the old store is released, so a failed allocation leaves this
    // object unchanged.
    if (this != &other) store = other.store ? std::make_unique<qv_AttributeStore>(*other.store) : nullptr;
    return *this;
}

qv_Attribute::~qv_Attribute() = default;

qv_AttributeStore& qv_Attribute::ensureStore()
{
    if (!store) store = std::make_unique<qv_AttributeStore>();
    return *store;
}

void qv_Attribute::clearAttributes()
{
    // Assigning into the existing object keeps a pointer obtained from getAttributeStore valid.
    if (store) *store = qv_AttributeStore();
}

// The key is checked before ensureStore, so a rejected call allocates nothing. RESULT is separate
// from VALUETYPE because strings are taken by reference but returned by value: getFrom yields a
// temporary, and a reference to it would dangle.
#define QV_ATTRIBUTE_KIND(KIND, KEYTYPE, VALUETYPE, RESULT, KEYS, VALUES)                                      \
    bool qv_Attribute::setAttr##KIND(KEYTYPE key, VALUETYPE value)                                   \
    {                                                                                                \
        if (!validKey(key)) {                                                                        \
            keyError("setAttr" #KIND);                                                               \
            return false;                                                                            \
        }                                                                                            \
        qv_AttributeStore& s = ensureStore();                                                        \
        return setIn(s.KEYS, s.VALUES, key, value);                                                  \
    }                                                                                                \
    RESULT qv_Attribute::getAttr##KIND(KEYTYPE key) const                                            \
    {                                                                                                \
        return getFrom(store.get(), &qv_AttributeStore::KEYS, &qv_AttributeStore::VALUES, key);      \
    }                                                                                                \
    bool qv_Attribute::existAttr##KIND(KEYTYPE key) const                                            \
    {                                                                                                \
        return existIn(store.get(), &qv_AttributeStore::KEYS, key);                                  \
    }                                                                                                \
    bool qv_Attribute::deleteAttr##KIND(KEYTYPE key)                                                 \
    {                                                                                                \
        return deleteFrom(store.get(), &qv_AttributeStore::KEYS, key);                               \
    }

// The array names must belong together: iiKeys and idKeys have the same type, so a mix-up would
// still compile.
QV_ATTRIBUTE_KIND(II, std::int32_t, std::int32_t, std::int32_t, iiKeys, iiValues)
QV_ATTRIBUTE_KIND(ID, std::int32_t, double, double, idKeys, idValues)
QV_ATTRIBUTE_KIND(IS, std::int32_t, const std::string&, std::string, isKeys, isValues)
QV_ATTRIBUTE_KIND(SI, const std::string&, std::int32_t, std::int32_t, siKeys, siValues)
QV_ATTRIBUTE_KIND(SD, const std::string&, double, double, sdKeys, sdValues)
QV_ATTRIBUTE_KIND(SS, const std::string&, const std::string&, std::string, ssKeys, ssValues)

#undef QV_ATTRIBUTE_KIND
