// The character check on our own character (nothing to find) and on broken files made to
// hold one of each fault, each reported with its file and line.
#include "qvtoolkit/actor/character_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ends with a slash so that a bare file name can be appended. Findings carry the path as it was
// passed in, so expected names get the same prefix before they are compared.
const std::string BROKEN = std::string(QV_FIXTURE_DIR) + "/tools/broken-character/";

// Puts each finding on a line of its own as file:line: severity: message. No findings give an
// empty string. The text serves as failure output and, in the last test, as the text that is
// searched.
std::string describe(const std::vector<CharacterFinding>& findings)
{
    std::string text;
    for (const CharacterFinding& f : findings)
        text += f.file + ":" + std::to_string(f.line) + ": " + (f.severity == CharacterFinding::ERROR ? "error" : "warning") +
                ": " + f.message + "\n";
    return text;
}

#ifdef QV_CHARACTER_DIR
TEST(CharacterCheck, OurCharacterHasNothingToFind)
{
    const std::string dir = std::string(QV_CHARACTER_DIR) + "/";
    const auto findings = checkCharacterFiles(dir + "girl.mqo", dir + "girl_setup.qvc",
                                              {dir + "walk.qvm", dir + "punch2.qvm", dir + "kick2.qvm"});
    EXPECT_TRUE(findings.empty()) << describe(findings);
}
#endif

struct Expected {
    CharacterFinding::Severity severity;
    const char* file;
    // 0 where the fault sits on no single line, such as a parent row that is absent.
    int line;
    const char* message;  // a part of it
};

// The 19 expected entries all differ in their file and line, so one finding cannot answer for two
// of them. Together with the equal count this leaves no room for a finding that is not listed. The
// order of the findings is not checked.
TEST(CharacterCheck, EveryFaultOfTheBrokenCharacterIsFoundWhereItIs)
{
    const auto findings = checkCharacterFiles(BROKEN + "broken.mqo", BROKEN + "broken.qvc",
                                              {BROKEN + "broken.qvm", BROKEN + "cut-short.qvm"});
    const CharacterFinding::Severity E = CharacterFinding::ERROR, W = CharacterFinding::WARNING;
    const Expected expected[] = {
        {E, "broken.mqo", 64, "object 3 \"arm_l\" cannot be read: a face names a vertex"},
        {W, "broken.mqo", 81, "uses material 9 but the file has 3"},
        {E, "broken.mqo", 5, "texture \"missing.png\" is missing"},
        {E, "broken.mqo", 6, "texture \"not-an-image.bmp\" cannot be read: "},
        {E, "broken.qvc", 4, "object 2 \"head\" is given itself as parent"},
        {E, "broken.qvc", 7, "parent row 7,1 names a joint outside the table"},
        {W, "broken.qvc", 8, "a second parent row for object 1 \"body\" replaces the one at line 3"},
        {E, "broken.qvc", 5, "parents form a cycle (joints 3, 4)"},
        {E, "broken.qvc", 0, "object 2 \"head\" has no parent row"},
        {E, "broken.qvc", 13, "3 pivot rows for 5 joints"},
        {E, "broken.qvm", 22, "a block beyond the character's 5 objects (\"extra\")"},
        {E, "broken.qvm", 8, "quaternion has length 0.5000, not 1"},
        {E, "broken.qvm", 9, "span 0: the key is never reached"},
        {E, "broken.qvm", 10, "opposite sign of the key before"},
        {E, "broken.qvm", 11, "interpolation type 9 is unknown"},
        {E, "broken.qvm", 13, "the block labelled \"arm_l\" moves object 2 \"head\""},
        {W, "broken.qvm", 16, "the block labelled \"nothing\" names no object"},
        {E, "broken.qvm", 20, "span -2: a negative span"},
        {E, "cut-short.qvm", 8, "a key line needs 9 comma-separated fields"},
    };
    // Does not stop the test, so a wrong count is followed by the names of the entries that were
    // not found.
    EXPECT_EQ(findings.size(), std::size(expected)) << describe(findings);
    for (const Expected& e : expected) {
        bool found = false;
        for (const CharacterFinding& f : findings) {
            // Severity, full path and line must match exactly; of the message only a part has to
            // occur.
            found |= f.severity == e.severity && f.file == BROKEN + e.file && f.line == e.line &&
                     f.message.find(e.message) != std::string::npos;
        }
        EXPECT_TRUE(found) << "not found: " << e.file << ":" << e.line << ": " << e.message << "\nfound:\n"
                           << describe(findings);
    }
}

TEST(CharacterCheck, AMissingModelStillChecksTheOtherFilesAmongThemselves)
{
    const auto findings = checkCharacterFiles(BROKEN + "no-such-model.mqo", BROKEN + "broken.qvc", {BROKEN + "cut-short.qvm"});
    // Guards the access to the first finding below.
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].file, BROKEN + "no-such-model.mqo");
    EXPECT_EQ(findings[0].message, "cannot open the file");
    // Without the model the table is as large as its largest joint: the cycle and the
    // self-parent are still found, and the unreadable motion too.
    const std::string all = describe(findings);
    EXPECT_NE(all.find("parents form a cycle (joints 3, 4)"), std::string::npos) << all;
    EXPECT_NE(all.find("is given itself as parent"), std::string::npos) << all;
    EXPECT_NE(all.find("cut-short.qvm:8: error: a key line needs 9"), std::string::npos) << all;
    // With the model present the same joint file is reported for object 2 lacking its parent row;
    // without the model that report has to stay away.
    EXPECT_EQ(all.find("has no parent row"), std::string::npos) << all;
}

}  // namespace
