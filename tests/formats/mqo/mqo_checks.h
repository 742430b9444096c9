#ifndef QV_TESTS_MODEL_MQO_CHECKS_H
#define QV_TESTS_MODEL_MQO_CHECKS_H

// The Metasequoia fixtures and the exact checks of what the reader stores.
#include "qvtoolkit/math/vector.h"

#include <gtest/gtest.h>

#include <string>

inline std::string mqoFixture(const std::string& name) { return std::string(QV_FIXTURE_DIR) + "/mqo/" + name; }

// Coordinates are stored as floats.
inline void expectCoord(const qv_UVCoord& c, float u, float v)
{
    EXPECT_FLOAT_EQ(c.x, u);
    EXPECT_FLOAT_EQ(c.y, v);
}

#endif
