#ifndef QVTOOLKIT_H
#define QVTOOLKIT_H

// The whole public toolkit in one include.

#include "math/angle.h"
#include "math/matrix.h"
#include "math/quaternion.h"
#include "math/vector.h"
#include "platform/clock.h"
#include "render/output.h"
#include "shape/base_object.h"
#include "shape/image.h"

#endif
