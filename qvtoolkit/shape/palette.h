#ifndef QVTOOLKIT_SHAPE_PALETTE_H
#define QVTOOLKIT_SHAPE_PALETTE_H

#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/material.h"

#include <cstdint>
#include <string>
#include <vector>

// The materials of a shape: one default material, a list addressed by index from 0, and
// the id of the selected list material (-1 for none).
class qv_Palette : public qv_BaseObject {
public:
    qv_Palette();

    void clearMaterials();  // empties the list; colour id -1
    void pushMaterial(const qv_Material& material);
    // id < 0: nothing. An existing entry is overwritten; a larger id pads the list with
    // default materials so that entry id holds the material.
    void setMaterial(const qv_Material& material, std::int32_t id);

    void setDefaultMaterial(const qv_Material& material);  // also sets the colour id to -1
    const qv_Material& getDefaultMaterial() const { return defaultMaterial; }
    void setColorID(std::int32_t id) { colorID = id; }
    std::int32_t getColorID() const { return colorID; }
    const std::vector<qv_Material>& getMaterials() const { return materials; }

    // Lines to the message output, each after `indent` tabs.
    void Print(int indent, const std::string& tag) const;

private:
    qv_Material defaultMaterial;
    std::int32_t colorID = -1;
    std::vector<qv_Material> materials;
};

#endif
