#ifndef QVTOOLKIT_H
#define QVTOOLKIT_H

// The whole public toolkit in one include.

#include "actor/actor.h"
#include "actor/motion.h"
#include "actor/text_fields.h"
#include "formats/skin_animation.h"
#include "formats/text_lines.h"
#include "formats/tokenizer.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/quaternion.h"
#include "math/vector.h"
#include "platform/clock.h"
#include "render/gui_output_sinks.h"
#include "render/output.h"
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
#include "shape/mqo_parser.h"
#include "shape/parser_data.h"
#include "shape/shape.h"
#include "shape/texture.h"

#endif
