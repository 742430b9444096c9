#ifndef QVTOOLKIT_H
#define QVTOOLKIT_H

// The whole public toolkit in one include.

#include "platform/clock.h"
#include "render/output.h"
#include "scene/color.h"
#include "scene/material.h"
#include "scene/palette.h"
#include "scene/preset_material.h"
#include "scene/tree.h"
#include "shape/attribute.h"
#include "shape/base_object.h"
#include "shape/shape.h"

#endif
