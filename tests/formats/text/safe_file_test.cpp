/*
 * Checks that numbers are written as printf writes them, and that a save puts the new text in
 * place or fails without leaving stray files. Most saves go through writeText, which hands
 * qv_writeFileSafely a function that writes the text; some tests call open, write and commit of
 * qv_SafeFile themselves. Tests with files of their own work in a ScratchDir and compare the names
 * in it at the end, so a forgotten temporary file fails them. Failures are brought about with
 * permissions, a file size limit and the full device.
 */
#include "qvtoolkit/formats/text/detail/number_text.h"
#include "qvtoolkit/formats/text/detail/safe_file.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- number text ----

std::string printed(const char* format, double value)
{
    // The largest double has 309 digits before the point, so "%f" needs up to 317 characters with
    // sign and decimals.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

TEST(NumberText, EqualsPrintfInTheCLocale)
{
    // Several values lie at a rounding edge: with six decimals 4.9999e-7 is just under half of the
    // last place, and 5e-7 is decided by the binary value nearest to it. The signs of zero,
    // infinity and NaN must match printf as well.
    const double values[] = {0.0, -0.0, 1.5, -1234.56789, 1e-7, 5e-7, 4.9999e-7, 0.00005, -0.00015,
                             0.125, 2.5, 3.5, 1e300, -1e-300, 123456789.123456789,
                             static_cast<double>(0.1f), static_cast<double>(-0.0001f),
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        // The functions append, so each value needs empty strings.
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
    // The old text is the longer one, so a save that only wrote over its start would leave a tail
    // that shows.
    putText(path, "a much longer old text than the new one\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(writeText(path, "new\n"));
    EXPECT_EQ(fileText(path), "new\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the bits for the file type and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"});
}

TEST(SafeFile, WritesThroughASymbolicLink)
{
    ScratchDir folder;
    putText(folder.file("real.txt"), "old\n");
    // The link holds a relative name, which is resolved from the folder of the link and not from
    // the working directory.
    ASSERT_EQ(symlink("real.txt", folder.file("link.txt").c_str()), 0);
    EXPECT_TRUE(writeText(folder.file("link.txt"), "new\n"));
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it. A save that put its new file
    // under the link's name would turn the link into a plain file.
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
        // The block ends the life of the file object before the folder is checked, so whatever an
        // uncommitted save had made must be gone by then.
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
        // After a failed open the object can still be called, but write and commit must fail too.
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
    // The folder may be written, so the system would allow a new file to be moved over this one.
    // The refusal has to come from the mode of the file itself.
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
            // The limit covers only the save: the inner block ends before the checks, and written
            // is declared outside to carry the result over. Both sizes are above the 100 bytes
            // allowed.
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.active);
            written = writeText(path, std::string(size, 'x'));
        }
        EXPECT_FALSE(written) << size;
        EXPECT_EQ(fileText(path), "old\n") << size;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"out.txt"}) << size;
    }
}

// Whether `action` returns true when run in a child process that file permissions bind as
// they bind any user: a superuser's child first gives up the capabilities that let it pass
// them by (its user stays the same, so it still owns what the test made). False too when
// the child cannot give them up or dies.
template <typename Action>
bool trueUnderPermissions(Action action)
{
    // The child does the work so that giving up capabilities does not touch the test process. Only
    // its exit status comes back, so an EXPECT inside the action would not reach the test.
    const pid_t child = fork();
    if (child == 0) {
        // Process number 0 means the caller. Version 3 of the call uses two data blocks of 32
        // capabilities each; the three dropped below have numbers under 32, so they are all in the
        // first block.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0) _exit(3);
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // Both sets are cleared together because the system refuses an effective capability
            // that is not permitted.
            data[0].effective &= ~(1u << capability);
            data[0].permitted &= ~(1u << capability);  // access() checks these for the superuser
        }
        if (syscall(SYS_capset, &header, data) != 0) _exit(3);
        // _exit and not exit: the child must not return into the test run, run the exit handlers,
        // or flush output buffers copied from the parent.
        _exit(action() ? 0 : 1);
    }
    int status = 0;
    // The child > 0 test comes first: after a failed fork the value is -1, with which waitpid
    // would wait for any child. The exit status has a meaning only if the child ended by itself,
    // hence the order of the last two tests.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder where no file can be made: a save over a file there that may be written is
// written in place (what a plain write would do), still checked; what could not be written
// by a plain write either fails and changes nothing.
TEST(SafeFile, AFolderWithoutWritePermissionIsWrittenInPlace)
{
    struct Case {
        const char* what;
        const char* old;  // nullptr: no file there
        mode_t mode;
        std::size_t maxBytes;  // a file size limit, 0 for none
        bool written;
    };
    const Case cases[] = {
        {"a writable file", "a much longer old text than the new one\n", 0640, 0, true},
        {"no file yet", nullptr, 0, 0, false},
        {"a read-only file", "old\n", 0444, 0, false},
        {"a writable file, the write failing on the way", "old\n", 0644, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir folder;
        const std::string path = folder.file("out.txt");
        if (c.old) {
            putText(path, c.old);
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        // With a limit of 100 bytes the text is 1 MiB long, so the write cannot end within the
        // limit.
        const std::string text = c.maxBytes ? std::string(1 << 20, 'x') : std::string("new\n");
        // Mode 0555 lets files in the folder be found and opened but none be made, renamed or
        // removed. It is set only after the old file has been put there.
        ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
        const bool written = trueUnderPermissions([&] {
            if (!c.maxBytes) return writeText(path, text);
            // Made inside the action, so the limit applies to the child and not to the test
            // process.
            FileSizeLimit limit(c.maxBytes);
            return limit.active && writeText(path, text);
        });
        // Given back before any check that could end the test, since files in a folder without
        // write permission cannot be removed.
        ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(folder.names(), c.old ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(fileText(path), text);
            struct stat info {};
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.mode);
        } else if (c.old && !c.maxBytes) {
            // The case with the size limit is left out: a write in place may have changed the file
            // before it broke off.
            EXPECT_EQ(fileText(path), c.old);
        }
    }
}

}  // namespace
