#ifndef QVTOOLKIT_ACTOR_DETAIL_MOTION_FILE_H
#define QVTOOLKIT_ACTOR_DETAIL_MOTION_FILE_H

#include <string_view>

#include "qvtoolkit/actor/motion.h"

// Reads a motion file's text into `motion`, which must hold one track per object of the
// character (at least one). False when the text is not a complete motion; `motion` is then
// partly filled and is to be discarded.
bool parseMotion(std::string_view text, Motion& motion);

#endif
