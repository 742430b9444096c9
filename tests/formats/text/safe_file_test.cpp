#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- number text ----

std::string printed(const char* format, double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

TEST(NumberText, EqualsPrintfInTheCLocale)
{
    const double values[] = {0.0, -0.0, 1.5, -1234.56789, 1e-7, 5e-7, 4.9999e-7, 0.00005, -0.00015,
                             0.125, 2.5, 3.5, 1e300, -1e-300, 123456789.123456789,
                             static_cast<double>(0.1f), static_cast<double>(-0.0001f),
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        std::string fixed6, fixed4, exponent;
        qv_appendFixed(fixed6, value, 6);
        qv_appendFixed(fixed4, value, 4);
        qv_appendExponent(exponent, value);
        EXPECT_EQ(fixed6, printed("%f", value)) << value;
        EXPECT_EQ(fixed4, printed("%.4f", value)) << value;
        EXPECT_EQ(exponent, printed("%e", value)) << value;
    }
}

TEST(NumberText, IntegersAndAppending)
{
    std::string text = "n=";
    qv_appendInteger(text, -1);
    text += ',';
    qv_appendInteger(text, 0);
    text += ',';
    qv_appendInteger(text, 2147483647);
    EXPECT_EQ(text, "n=-1,0,2147483647");
}

// ---- safe file ----

bool writeText(const std::string& path, const std::string& text)
{
    return qv_writeFileSafely(path, [&](qv_SafeFile& file) { return file.write(text); });
}

TEST(SafeFile, CreatesTheFileAndLeavesNothingElse)
{
    ScratchDir folder;
    EXPECT_TRUE(writeText(folder.file("out.txt"), "first\nsecond\n"));
    EXPECT_EQ(fileText(folder.file("out.txt")), "first\nsecond\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"});
}

TEST(SafeFile, ReplacesAnExistingFileKeepingItsPermissions)
{
    ScratchDir folder;
    const std::string path = folder.file("out.txt");
    putText(path, "a much longer old text than the new one\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(writeText(path, "new\n"));
    EXPECT_EQ(fileText(path), "new\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"});
}

TEST(SafeFile, WritesThroughASymbolicLink)
{
    ScratchDir folder;
    putText(folder.file("real.txt"), "old\n");
    ASSERT_EQ(symlink("real.txt", folder.file("link.txt").c_str()), 0);
    EXPECT_TRUE(writeText(folder.file("link.txt"), "new\n"));
    struct stat info {};
    ASSERT_EQ(lstat(folder.file("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(fileText(folder.file("real.txt")), "new\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST(SafeFile, WritesInPlaceIntoADevice)
{
    EXPECT_TRUE(writeText("/dev/null", "text\n"));
}

TEST(SafeFile, FailuresLeaveTheTargetAsItWas)
{
    ScratchDir folder;
    const std::string path = folder.file("out.txt");
    putText(path, "old\n");
    // The text producer gives up after a first write.
    EXPECT_FALSE(qv_writeFileSafely(path, [](qv_SafeFile& file) { return file.write("partial") && false; }));
    // Nothing is written when nothing is committed.
    {
        qv_SafeFile file;
        ASSERT_TRUE(file.open(path));
        EXPECT_TRUE(file.write("never committed"));
    }
    EXPECT_EQ(fileText(path), "old\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"});
}

TEST(SafeFile, TargetsThatCannotBeWrittenFailAndCreateNothing)
{
    ScratchDir folder;
    ASSERT_EQ(mkdir(folder.file("dir").c_str(), 0755), 0);
    const std::string cases[] = {folder.file("no/such/folder/out.txt"), folder.file("dir"), ""};
    for (const std::string& path : cases) {
        qv_SafeFile file;
        EXPECT_FALSE(file.open(path)) << path;
        EXPECT_FALSE(file.write("text")) << path;
        EXPECT_FALSE(file.commit()) << path;
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"dir"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir")));
}

TEST(SafeFile, ReadOnlyFileIsRefused)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ScratchDir folder;
    const std::string path = folder.file("out.txt");
    putText(path, "old\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(writeText(path, "new\n"));
    EXPECT_EQ(fileText(path), "old\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"});
}

TEST(SafeFile, FullDeviceReportsTheFailedWrite)
{
    // Small text: the error shows at the flush. Large text: at a write on the way.
    EXPECT_FALSE(writeText("/dev/full", "text\n"));
    EXPECT_FALSE(writeText("/dev/full", std::string(1 << 20, 'x')));
}

TEST(SafeFile, WriteErrorOnTheWayKeepsTheOldFile)
{
    ScratchDir folder;
    const std::string path = folder.file("out.txt");
    putText(path, "old\n");
    for (const std::size_t size : {std::size_t{200}, std::size_t{1} << 20}) {
        bool written = true;
        {
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.active);
            written = writeText(path, std::string(size, 'x'));
        }
        EXPECT_FALSE(written) << size;
        EXPECT_EQ(fileText(path), "old\n") << size;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"}) << size;
    }
}

}  // namespace
