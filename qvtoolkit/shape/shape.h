#ifndef QVTOOLKIT_SHAPE_SHAPE_H
#define QVTOOLKIT_SHAPE_SHAPE_H

#include "qvtoolkit/shape/attribute.h"
#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/material.h"
#include "qvtoolkit/shape/palette.h"

#include <cstdint>
#include <vector>

// Material modes of a shape.
enum qv_ShapeMaterialMode : std::uint8_t {
    QV_SHAPE_MATERIAL_SINGLE = 1,  // the default material or the selected colour
    QV_SHAPE_MATERIAL_LIST = 2,    // per-element palette materials
    QV_SHAPE_MATERIAL_UNSET = 3    // nothing assigned yet
};

// Base of every drawable shape: attributes, a link to the palette the shape is drawn
// with, and a material mode. Each concrete shape embeds its own qv_Palette and links it
// in its constructor; until then the palette operations do nothing and the getters give
// the neutral values (default material, colour id -1, no materials).
class qv_Shape : public qv_Attribute, public qv_BaseObject {
public:
    explicit qv_Shape(std::int32_t type = QV_SHAPE);
    // A copy has no palette link (the copy's own class links its own palette).
    qv_Shape(const qv_Shape& other);
    // Copies attributes, object type and material mode; the palette link stays.
    qv_Shape& operator=(const qv_Shape& other);
    virtual ~qv_Shape();

    void setDefaultMaterial(const qv_Material& material);           // mode 1
    void selectColor(std::int32_t id);                              // mode 1
    void appendMaterial(const qv_Material& material);               // mode 2
    void putMaterial(const qv_Material& material, std::int32_t id);  // mode 2
    void clearMaterials();                                          // mode unchanged

    void setMaterialMode(std::uint8_t mode) { materialMode = mode; }
    std::uint8_t getMaterialMode() const { return materialMode; }

    const qv_Material& getDefaultMaterial() const;
    std::int32_t getColorIndex() const;
    std::int32_t getMaterialCount() const;
    // The palette material at id; a shared default material for an id outside the list.
    const qv_Material& getMaterialAt(std::int32_t id) const;
    const std::vector<qv_Material>& getMaterialList() const;

    qv_Palette* getPalette() const { return palette; }

protected:
    // Points the shape at the palette it is drawn with (not owned).
    void setPalette(qv_Palette* shapePalette) { palette = shapePalette; }

private:
    qv_Palette* palette = nullptr;
    std::uint8_t materialMode = QV_SHAPE_MATERIAL_UNSET;
};

// The default material shared by every lookup that falls outside a palette.
const qv_Material& qv_sharedDefaultMaterial();

#endif
