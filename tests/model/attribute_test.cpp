/*
 * Checks an attribute container that maps integer or string keys to integer, double or string
 * values, giving six independent kinds. A macro makes one adapter struct per kind, and the typed
 * tests run the same steps on each through that adapter. They follow the storage as well as the
 * results: the store appears with the first accepted value, each kind keeps parallel key and value
 * arrays, and a deleted entry stays as a reusable slot marked with the invalid key. The plain
 * tests at the end cover separation of the kinds, copying and clearing.
 */
#include "qvtoolkit/shape/attribute.h"

#include "tests/support/captured_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::int32_t intKey(int i) { return i; }
// Never returns an empty string, so a made key cannot collide with the invalid string key.
std::string stringKey(int i) { return "key" + std::to_string(i); }

// One key/value kind: how to make keys and values, and its operations and arrays.
#define QV_KIND(NAME, KEY, VALUE, MAKEKEY, INVALID, MAKEVALUE, KEYS, VALUES)                       \
    struct NAME {                                                                                  \
        using Key = KEY;                                                                           \
        using Value = VALUE;                                                                       \
        static constexpr const char* setter = "setAttr" #NAME;                                     \
        static Key key(int i) { return MAKEKEY(i); }                                               \
        static Key invalidKey() { return INVALID; }                                                \
        static Value value(int i) { return MAKEVALUE; }                                            \
        static bool set(qv_Attribute& a, const Key& k, const Value& v) { return a.setAttr##NAME(k, v); } \
        static Value get(const qv_Attribute& a, const Key& k) { return a.getAttr##NAME(k); }       \
        static bool exist(const qv_Attribute& a, const Key& k) { return a.existAttr##NAME(k); }    \
        static bool erase(qv_Attribute& a, const Key& k) { return a.deleteAttr##NAME(k); }         \
        static const std::vector<Key>& keys(const qv_AttributeStore& s) { return s.KEYS; }         \
        static const std::vector<Value>& values(const qv_AttributeStore& s) { return s.VALUES; }   \
    };

// Integer keys use -1 as the invalid key and string keys the empty string. Values are derived from
// the index, so value(2) is 20, 2.5 or "v2", none of which equals the default value returned for a
// missing key.
QV_KIND(II, std::int32_t, std::int32_t, intKey, -1, i * 10, iiKeys, iiValues)
QV_KIND(ID, std::int32_t, double, intKey, -1, i + 0.5, idKeys, idValues)
QV_KIND(IS, std::int32_t, std::string, intKey, -1, "v" + std::to_string(i), isKeys, isValues)
QV_KIND(SI, std::string, std::int32_t, stringKey, "", i * 10, siKeys, siValues)
QV_KIND(SD, std::string, double, stringKey, "", i + 0.5, sdKeys, sdValues)
QV_KIND(SS, std::string, std::string, stringKey, "", "v" + std::to_string(i), ssKeys, ssValues)
#undef QV_KIND

template <class T>
class AttributeKind : public testing::Test {};
using Kinds = testing::Types<II, ID, IS, SI, SD, SS>;
TYPED_TEST_SUITE(AttributeKind, Kinds);

TYPED_TEST(AttributeKind, MissingStoreGivesNeutralResults)
{
    using K = TypeParam;
    qv_Attribute a;
    // A missing key and a stored default value look the same to the getter; only the exist
    // function can tell them apart.
    EXPECT_EQ(K::get(a, K::key(1)), typename K::Value());
    EXPECT_FALSE(K::exist(a, K::key(1)));
    EXPECT_FALSE(K::erase(a, K::key(1)));
    // Lookups and deletions must not create the store as a side effect.
    EXPECT_EQ(a.getAttributeStore(), nullptr);
}

TYPED_TEST(AttributeKind, SetterReturnsTrueOnlyWhenReplacing)
{
    using K = TypeParam;
    CapturedOutput out;
    qv_Attribute a;
    EXPECT_FALSE(K::set(a, K::key(5), K::value(1)));
    EXPECT_TRUE(K::exist(a, K::key(5)));
    EXPECT_TRUE(K::set(a, K::key(5), K::value(2)));
    EXPECT_EQ(K::get(a, K::key(5)), K::value(2));
    // Key 0 is an ordinary integer key; only -1 is refused.
    EXPECT_FALSE(K::set(a, K::key(0), K::value(3)));
    EXPECT_EQ(K::get(a, K::key(0)), K::value(3));
    EXPECT_EQ(K::get(a, K::key(7)), typename K::Value());
    ASSERT_NE(a.getAttributeStore(), nullptr);
    // Three calls but two entries, since the second call overwrote the value in place.
    EXPECT_EQ(K::keys(*a.getAttributeStore()).size(), 2u);
    EXPECT_TRUE(out.errors.empty());
}

TYPED_TEST(AttributeKind, InvalidKeyIsReportedAndNothingStored)
{
    using K = TypeParam;
    CapturedOutput out;
    qv_Attribute a;
    EXPECT_FALSE(K::set(a, K::invalidKey(), K::value(1)));
    EXPECT_EQ(out.takeErrors(),
              std::vector<std::string>{std::string("qv_Attribute::") + K::setter + " -- ErrorCode 1\nKey Value Error."});
    // The key is checked before the store is created, so a refused first call leaves the object
    // without one.
    EXPECT_EQ(a.getAttributeStore(), nullptr);
    EXPECT_FALSE(K::exist(a, K::invalidKey()));

    // A deleted slot carries the invalid key; it must never answer a lookup.
    K::set(a, K::key(1), K::value(1));
    EXPECT_TRUE(K::erase(a, K::key(1)));
    EXPECT_FALSE(K::exist(a, K::invalidKey()));
    EXPECT_FALSE(K::erase(a, K::invalidKey()));
    EXPECT_EQ(K::get(a, K::invalidKey()), typename K::Value());
    // The slot freed above must not be taken as a match for the invalid key: that would overwrite
    // it and return true.
    EXPECT_FALSE(K::set(a, K::invalidKey(), K::value(2)));
    // The single report belongs to the setter. Asking for, erasing or reading the invalid key
    // fails silently, and takeErrors had already emptied the list.
    EXPECT_EQ(out.takeErrors().size(), 1u);
}

TYPED_TEST(AttributeKind, DeletedSlotsAreReusedLowestFirst)
{
    using K = TypeParam;
    qv_Attribute a;
    for (int i = 1; i <= 4; ++i) K::set(a, K::key(i), K::value(i));
    EXPECT_TRUE(K::erase(a, K::key(3)));
    // Key 3 is erased before key 2, so reuse in the order of deletion would fill index 2 first and
    // give a different array below.
    EXPECT_TRUE(K::erase(a, K::key(2)));
    EXPECT_FALSE(K::erase(a, K::key(2)));
    EXPECT_FALSE(K::exist(a, K::key(2)));
    EXPECT_EQ(K::get(a, K::key(3)), typename K::Value());
    // Refers to the live store inside the attribute, so the calls further down show through it
    // without fetching it again.
    const qv_AttributeStore& store = *a.getAttributeStore();
    EXPECT_EQ(K::keys(store)[1], K::invalidKey());
    EXPECT_EQ(K::values(store)[1], K::value(2));  // the value stays until the slot is reused

    // Key 8 goes to index 1 and key 9 to index 2; with no free slot left, key 10 is appended. All
    // three calls return false, because reusing a slot does not count as replacing.
    EXPECT_FALSE(K::set(a, K::key(8), K::value(8)));
    EXPECT_FALSE(K::set(a, K::key(9), K::value(9)));
    EXPECT_FALSE(K::set(a, K::key(10), K::value(10)));
    const std::vector<typename K::Key> keys = {K::key(1), K::key(8), K::key(9), K::key(4), K::key(10)};
    const std::vector<typename K::Value> values = {K::value(1), K::value(8), K::value(9), K::value(4),
                                                   K::value(10)};
    EXPECT_EQ(K::keys(store), keys);
    EXPECT_EQ(K::values(store), values);
    EXPECT_EQ(K::get(a, K::key(9)), K::value(9));
}

TEST(Attribute, KindsAreIndependent)
{
    qv_Attribute a;
    // The integer 1 and the string "1" are different keys, and each value type has its own arrays,
    // so neither entry is visible to the other kinds.
    a.setAttrII(1, 11);
    a.setAttrSI("1", 12);
    EXPECT_FALSE(a.existAttrID(1));
    EXPECT_FALSE(a.existAttrIS(1));
    EXPECT_FALSE(a.existAttrSD("1"));
    EXPECT_EQ(a.getAttrSS("1"), "");
    EXPECT_EQ(a.getAttrII(1), 11);
    EXPECT_EQ(a.getAttrSI("1"), 12);
    EXPECT_FALSE(a.existAttrSI("1 "));  // exact byte comparison
    const qv_AttributeStore& store = *a.getAttributeStore();
    // The store exists by now, but the arrays of unused kinds stay empty.
    EXPECT_TRUE(store.idKeys.empty());
    EXPECT_TRUE(store.ssKeys.empty());
}

TEST(Attribute, ClearEmptiesTheStoreAndCopiesAreDeep)
{
    qv_Attribute a;
    a.setAttrSS("name", "box");
    a.setAttrID(3, 1.5);

    qv_Attribute copy(a);
    a.setAttrSS("name", "sphere");
    EXPECT_EQ(copy.getAttrSS("name"), "box");
    EXPECT_EQ(copy.getAttrID(3), 1.5);

    qv_Attribute assigned;
    assigned.setAttrII(1, 1);
    // Assignment replaces the whole content and does not merge: the integer entry set just before
    // is gone.
    assigned = a;
    EXPECT_EQ(assigned.getAttrSS("name"), "sphere");
    EXPECT_FALSE(assigned.existAttrII(1));
    // Taking over an attribute without a store drops the existing one, whereas clearAttributes
    // keeps the store and empties its arrays.
    assigned = qv_Attribute();
    EXPECT_EQ(assigned.getAttributeStore(), nullptr);

    a.clearAttributes();
    ASSERT_NE(a.getAttributeStore(), nullptr);
    EXPECT_FALSE(a.existAttrSS("name"));
    EXPECT_TRUE(a.getAttributeStore()->ssKeys.empty());
    EXPECT_TRUE(a.getAttributeStore()->idValues.empty());
    // False shows that the name counts as new again, with no trace of the earlier entry.
    EXPECT_FALSE(a.setAttrSS("name", "cone"));
    EXPECT_EQ(a.getAttrSS("name"), "cone");
}

}  // namespace
