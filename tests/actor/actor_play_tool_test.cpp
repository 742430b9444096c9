// The headless play tool: its printed poses of the fixture motion, its default of one pass,
// and its failure on a bad motion file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/actor/swing_poses.h"
#include "tests/actor/actor_test_support.h"

namespace {

// Runs the tool; standard output is returned, the exit status stored.
std::string runTool(const std::string& arguments, int& status)
{
    // The command goes through a shell, so the tool's path is quoted and the caller has to quote
    // the paths in the arguments. Error output is thrown away and cannot mix with the rows.
    const std::string command = std::string("\"") + QV_ACTOR_PLAY + "\" " + arguments + " 2>/dev/null";
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // pclose returns a wait status, not the exit code. A tool ended by a signal has no exit code
    // and is stored as -1, so it cannot pass for a success.
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// The text ends in a space so that a test can append the motion and the number of calls directly.
std::string character() { return "\"" + qvmFixture("stick.mqo") + "\" \"" + qvmFixture("stick.qvc") + "\" "; }

struct Row {
    long call;
    int frame;
    int joint;
    std::string name;
    JointPose pose;
};

std::vector<Row> parseRows(const std::string& text)
{
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row r{};
        // The name is read up to the next space, so the parser fits only objects whose names
        // contain none.
        fields >> r.call >> r.frame >> r.joint >> r.name >> r.pose.x >> r.pose.y >> r.pose.z >>
            r.pose.h >> r.pose.p >> r.pose.b;
        // A line with a missing or unreadable field is left out, so it shows up as a wrong number
        // of rows.
        if (fields) rows.push_back(r);
    }
    return rows;
}

TEST(ActorPlayTool, PrintsEveryJointsWorldPosePerFrame)
{
    int status = 0;
    const std::string out =
        runTool(character() + "\"" + qvmFixture("swing.qvm") + "\" " + std::to_string(kSwingCalls), status);
    ASSERT_EQ(status, 0);
    const std::vector<Row> rows = parseRows(out);
    const std::vector<JointPose> expected = swingPoses();
    ASSERT_EQ(rows.size(), expected.size());
    const char* const names[4] = {"<base>", "body", "arm", "hand"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("line " + std::to_string(i));
        // Four rows belong to each call: row 7 is call 7 / 4 + 1 = 2 and joint 7 % 4 = 3.
        EXPECT_EQ(r.call, static_cast<long>(i / 4 + 1));
        EXPECT_EQ(r.frame, r.call <= 10 ? r.call : r.call - 10);  // length 9: wraps after call 10
        EXPECT_EQ(r.joint, static_cast<int>(i % 4));
        EXPECT_EQ(r.name, names[i % 4]);
        // The numbers have passed through printed text, so the tolerance is 1e-6.
        EXPECT_NEAR(r.pose.x, expected[i].x, 1e-6);
        EXPECT_NEAR(r.pose.y, expected[i].y, 1e-6);
        EXPECT_NEAR(r.pose.z, expected[i].z, 1e-6);
        EXPECT_NEAR(r.pose.h, expected[i].h, 1e-6);
        EXPECT_NEAR(r.pose.p, expected[i].p, 1e-6);
        EXPECT_NEAR(r.pose.b, expected[i].b, 1e-6);
    }
}

TEST(ActorPlayTool, PlaysOnePassByDefault)
{
    int status = 0;
    const std::vector<Row> rows =
        parseRows(runTool(character() + "\"" + qvmFixture("swing.qvm") + "\"", status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(rows.size(), 10u * 4u);  // length 9 + 1 calls
    EXPECT_EQ(rows.back().frame, 10);
}

TEST(ActorPlayTool, FailsOnABadMotionOrBadArguments)
{
    int status = 0;
    // A joint file stands in for the motion: the arguments are well formed but loading fails,
    // which gives status 1 and no rows. The missing motion and the count "many" below are argument
    // errors and give 2.
    EXPECT_EQ(parseRows(runTool(character() + "\"" + qvmFixture("stick.qvc") + "\" 3", status)).size(), 0u);
    EXPECT_EQ(status, 1);
    runTool(character(), status);
    EXPECT_EQ(status, 2);
    runTool(character() + "\"" + qvmFixture("swing.qvm") + "\" many", status);
    EXPECT_EQ(status, 2);
}

}  // namespace
