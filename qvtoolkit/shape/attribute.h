#ifndef QVTOOLKIT_SHAPE_ATTRIBUTE_H
#define QVTOOLKIT_SHAPE_ATTRIBUTE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The arrays of an attribute store: six key/value pairs, index i of a key array belonging
// to index i of its value array. A deleted integer key is -1 and a deleted string key is
// empty; its value stays until the slot is reused.
struct qv_AttributeStore {
    std::vector<std::int32_t> iiKeys;
    std::vector<std::int32_t> iiValues;
    std::vector<std::int32_t> idKeys;
    std::vector<double> idValues;
    std::vector<std::int32_t> isKeys;
    std::vector<std::string> isValues;
    std::vector<std::string> siKeys;
    std::vector<std::int32_t> siValues;
    std::vector<std::string> sdKeys;
    std::vector<double> sdValues;
    std::vector<std::string> ssKeys;
    std::vector<std::string> ssValues;
};

// Key/value store for user data. The two letters at the end of each name give the key kind
// (I integer, S string) and the value kind (I integer, D double, S string). Valid keys are
// integers >= 0 and non-empty strings.
class qv_Attribute {
public:
    qv_Attribute() = default;
    qv_Attribute(const qv_Attribute& other);
    qv_Attribute& operator=(const qv_Attribute& other);
    ~qv_Attribute();

    // Returns true when an existing value was replaced, false when the key was added or
    // (reported) is invalid.
    bool setAttrII(std::int32_t key, std::int32_t value);
    bool setAttrID(std::int32_t key, double value);
    bool setAttrIS(std::int32_t key, const std::string& value);
    bool setAttrSI(const std::string& key, std::int32_t value);
    bool setAttrSD(const std::string& key, double value);
    bool setAttrSS(const std::string& key, const std::string& value);

    // The stored value; 0, 0.0 or the empty string when the key is missing.
    std::int32_t getAttrII(std::int32_t key) const;
    double getAttrID(std::int32_t key) const;
    std::string getAttrIS(std::int32_t key) const;
    std::int32_t getAttrSI(const std::string& key) const;
    double getAttrSD(const std::string& key) const;
    std::string getAttrSS(const std::string& key) const;

    bool existAttrII(std::int32_t key) const;
    bool existAttrID(std::int32_t key) const;
    bool existAttrIS(std::int32_t key) const;
    bool existAttrSI(const std::string& key) const;
    bool existAttrSD(const std::string& key) const;
    bool existAttrSS(const std::string& key) const;

    // Marks the key's slot deleted; false when the key is missing.
    bool deleteAttrII(std::int32_t key);
    bool deleteAttrID(std::int32_t key);
    bool deleteAttrIS(std::int32_t key);
    bool deleteAttrSI(const std::string& key);
    bool deleteAttrSD(const std::string& key);
    bool deleteAttrSS(const std::string& key);

    // Empties every array; the store itself stays.
    void clearAttributes();
    // The store, or null before the first setter call.
    const qv_AttributeStore* getAttributeStore() const { return store.get(); }

private:
    qv_AttributeStore& ensureStore();

    std::unique_ptr<qv_AttributeStore> store;
};

#endif
