/*
 * Forwards material calls to the linked palette and records whether the shape is drawn with one
 * material or a list. The setters change the mode even with no palette linked; the material or
 * colour is then dropped. Getters that return references fall back to function-local statics, so a
 * missing palette still gives a valid reference.
 */
#include "qvtoolkit/shape/shape.h"

qv_Shape::qv_Shape(std::int32_t type) : qv_BaseObject(type) {}

// Leaves palette at its null initialiser: copying the pointer would tie the copy to the other
// shape's palette.
qv_Shape::qv_Shape(const qv_Shape& other)
    : qv_Attribute(other), qv_BaseObject(other), materialMode(other.materialMode)
{
}

qv_Shape& qv_Shape::operator=(const qv_Shape& other)
{
    qv_Attribute::operator=(other);
    qv_BaseObject::operator=(other);
    materialMode = other.materialMode;
    return *this;
}

qv_Shape::~qv_Shape() = default;

void qv_Shape::setDefaultMaterial(const qv_Material& material)
{
    if (palette) palette->setDefaultMaterial(material);
    materialMode = QV_SHAPE_MATERIAL_SINGLE;
}

void qv_Shape::selectColor(std::int32_t id)
{
    if (palette) palette->setColorID(id);
    materialMode = QV_SHAPE_MATERIAL_SINGLE;
}

void qv_Shape::appendMaterial(const qv_Material& material)
{
    if (palette) palette->pushMaterial(material);
    materialMode = QV_SHAPE_MATERIAL_LIST;
}

void qv_Shape::putMaterial(const qv_Material& material, std::int32_t id)
{
    if (palette) palette->setMaterial(material, id);
    materialMode = QV_SHAPE_MATERIAL_LIST;
}

void qv_Shape::clearMaterials()
{
    // In list mode the emptied list makes getMaterialAt return the shared default for every id.
    if (palette) palette->clearMaterials();
}

const qv_Material& qv_Shape::getDefaultMaterial() const
{
    return palette ? palette->getDefaultMaterial() : qv_sharedDefaultMaterial();
}

std::int32_t qv_Shape::getColorIndex() const { return palette ? palette->getColorID() : -1; }

std::int32_t qv_Shape::getMaterialCount() const
{
    return palette ? static_cast<std::int32_t>(palette->getMaterials().size()) : 0;
}

const qv_Material& qv_Shape::getMaterialAt(std::int32_t id) const
{
    // The count is 0 without a palette, so this test also guards the dereference below.
    if (id < 0 || id >= getMaterialCount()) return qv_sharedDefaultMaterial();
    return palette->getMaterials()[static_cast<std::size_t>(id)];
}

const std::vector<qv_Material>& qv_Shape::getMaterialList() const
{
    static const std::vector<qv_Material> none;
    return palette ? palette->getMaterials() : none;
}

const qv_Material& qv_sharedDefaultMaterial()
{
    static const qv_Material material;
    return material;
}
