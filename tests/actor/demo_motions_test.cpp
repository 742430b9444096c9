// The demo character's generated motion files load onto its model and play a whole pass
// each, switching between them, without a single error report (an unknown blend type or a
// zero orientation would report one).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "qvtoolkit/actor/actor.h"
#include "tests/support/captured_output.h"

namespace {

TEST(DemoMotions, LoadOntoTheDemoCharacterAndPlayWithoutErrors)
{
    const std::string dir = std::string(QV_CHARACTER_DIR) + "/";
    Actor actor;
    ASSERT_TRUE(actor.loadObject(dir + "girl.mqo"));
    ASSERT_TRUE(actor.loadJoint(dir + "girl_setup.qvc"));
    for (const char* name : {"walk.qvm", "punch2.qvm", "kick2.qvm"})
        ASSERT_TRUE(actor.loadMotion(dir + name)) << name;

    // A failed assertion only leaves the lambda: the capture still ends.
    const std::string errors = capturedStdout([&] {
        for (std::int32_t m = 0; m < 3; ++m) {
            const std::int32_t length = actor.getMotionLengths()[m];
            EXPECT_GT(length, 0) << m;
            for (std::int32_t call = 0; call <= length; ++call) ASSERT_TRUE(actor.playMotion(m));
            EXPECT_TRUE(actor.isMotionFinished(m));
            for (std::int32_t i = 0; i < actor.getObjectCount(); ++i) {
                const qv_Vector p = actor.getJointModel(i)->getWorldPosition();
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << m << " " << i;
            }
        }
    });
    EXPECT_EQ(errors, "");
}

}  // namespace
