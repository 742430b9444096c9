#ifndef QVTOOLKIT_SHAPE_BASE_OBJECT_H
#define QVTOOLKIT_SHAPE_BASE_OBJECT_H

#include <cstdint>

// Object type ids: they tell the concrete class apart and drive the renderer's dispatch.
enum qv_ObjectType : std::int32_t {
    QV_BASE_OBJECT = 0,
    QV_MODEL = 4,
    QV_DISPLAY_LIST = 5,
    QV_SCENE = 6,
    QV_SHAPE = 7,
    QV_POINT = 12,
    QV_INDEX_FACE_SET = 19,
    QV_LIGHT = 20,
    QV_IMAGE = 23,
    QV_TEXTURE = 25,
    QV_RECT_TEXTURE = 26,
    QV_TRI_TEXTURE = 27,
    QV_MESH_TEXTURE = 28,
    QV_IFS_TEXTURE = 29,
    QV_COLOR = 33,
    QV_MATERIAL = 34,
    QV_PALETTE = 35,
    QV_WINDOW = 44,
    QV_PICK_RESULT = 45,
    QV_PROJECTION = 46,
    QV_PERSPECTIVE = 47,
    QV_ORTHOGRAPHIC = 48
};

// Root of the toolkit's classes: a plain (non-polymorphic) carrier of the object type.
class qv_BaseObject {
public:
    explicit qv_BaseObject(std::int32_t type = QV_BASE_OBJECT) : objectType(type) {}
    void setObjectType(std::int32_t type) { objectType = type; }
    std::int32_t getObjectType() const { return objectType; }

private:
    std::int32_t objectType;
};

#endif
