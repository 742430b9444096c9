#ifndef QV_TESTS_ACTOR_SUPPORT_H
#define QV_TESTS_ACTOR_SUPPORT_H

#include <string>

// Fixture files of the actor tests.
inline std::string actorFixture(const std::string& name)
{
    return std::string(QV_FIXTURE_DIR) + "/actor/" + name;
}

// The stick character and its motions.
inline std::string qvmFixture(const std::string& name)
{
    return std::string(QV_FIXTURE_DIR) + "/qvm/" + name;
}

#endif
