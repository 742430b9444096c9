/*
 * Keeps a list of materials addressed by id, next to a separate default material and a current
 * colour index. Clearing the list or replacing the default resets that index to -1, which no list
 * entry can have.
 */
#include "qvtoolkit/shape/palette.h"

#include "qvtoolkit/base/output.h"

#include <new>
#include <stdexcept>

qv_Palette::qv_Palette() : qv_BaseObject(QV_PALETTE) {}

void qv_Palette::clearMaterials()
{
    materials.clear();
    colorID = -1;
}

void qv_Palette::pushMaterial(const qv_Material& material) { materials.push_back(material); }

// Negative ids are ignored and existing entries overwritten; a larger id grows the list. With 2
// entries and id 5, slots 2 to 4 get default-constructed materials and the size becomes 6.
void qv_Palette::setMaterial(const qv_Material& material, std::int32_t id)
{
    if (id < 0) return;
    const auto index = static_cast<std::size_t>(id);
    if (index < materials.size()) {
        materials[index] = material;
        return;
    }
    // An id far beyond what memory can hold leaves the list as it was rather than throwing.
    try {
        // Reserving the final size first brings out an allocation failure before the list's size
        // changes.
        materials.reserve(index + 1);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    // Stops one short of the final size, since push_back supplies the last slot.
    materials.resize(index);
    materials.push_back(material);
}

void qv_Palette::setDefaultMaterial(const qv_Material& material)
{
    defaultMaterial = material;
    colorID = -1;
}

void qv_Palette::Print(int indent, const std::string& tag) const
{
    const std::string prefix(indent > 0 ? static_cast<std::size_t>(indent) : 0u, '\t');
    putMessage(prefix + (tag.empty() ? std::string("MatAdmin {") : "MatAdmin[" + tag + "] = {"));
    putMessage(prefix + formatString("\tthisColorID = %d;", static_cast<int>(colorID)));
    defaultMaterial.Print(indent + 1, "THISMAT");
    for (std::size_t i = 0; i < materials.size(); ++i)
        materials[i].Print(indent + 1, formatString("PAL%d", static_cast<int>(i)));
    putMessage(prefix + "\tColID = {");
    putMessage(prefix + "\t}");
    putMessage(prefix + "}");
}
