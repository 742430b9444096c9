#ifndef QVTOOLKIT_H
#define QVTOOLKIT_H

// The whole public toolkit in one include.

#include "actor/motion.h"
#include "formats/skin_animation.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/quaternion.h"
#include "math/vector.h"
#include "platform/clock.h"
#include "render/gui_output_sinks.h"
#include "render/output.h"
#include "render/pick_result.h"
#include "render/plane.h"
#include "render/render_engine.h"
#include "render/shape_drawer.h"
#include "render/texture_drawer.h"
#include "scene/color.h"
#include "scene/id_pool.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/matrix_admin.h"
#include "scene/model.h"
#include "scene/palette.h"
#include "scene/preset_material.h"
#include "scene/projection.h"
#include "scene/scene.h"
#include "scene/tree.h"
#include "shape/attribute.h"
#include "shape/base_object.h"
#include "shape/image.h"
#include "shape/index_face_set.h"
#include "shape/parser_data.h"
#include "shape/point.h"
#include "shape/shape.h"

#endif
