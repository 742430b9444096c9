// Snapshots of the render window: the GL front and back buffers and the screen copy, into
// images and into PNG, JPEG and BMP files that are read back.

#include "tests/gui/window_test_support.h"

#include "qvtoolkit/scene/scene.h"
#include "tests/render/scene_builders.h"
#include "tests/support/scratch_dir.h"

#include <GL/gl.h>

#include <cstdio>
#include <fstream>
#include <ostream>

namespace {

using namespace render_test;

constexpr int W = 200;
constexpr int H = 150;
// Each part is the scene colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153. They
// come out whole, so lossless pictures can be compared with no tolerance.
const Rgb background{51, 102, 153};  // (0.2, 0.4, 0.6)
const Rgb marker{255, 0, 0};
const Rgb black{0, 0, 0};

// A render window filling its top-level window, drawing a scene with the background colour
// and, after the scene, a red 50 x 40 block in its top-left corner (cleared by scissor), so
// that pictures show which way up they are.
class WindowSnapshot : public testing::Test {
protected:
    // The scene and the draw hook are in place before the window is shown, so the very first frame
    // already has the background and the marker.
    void SetUp() override
    {
        scene.setBackgroundColor(0.2, 0.4, 0.6);
        f.window->bindScene(&scene);
        f.window->afterDraw = [this] {
            drawMarker();
            // The hook is optional, and calling an empty std::function would throw.
            if (inDraw) inDraw();
        };
        f.top->show();
        ASSERT_TRUE(pumpUntil([&] { return f.window->hasBeenDrawn(); }));
        redrawAndWait();
    }

    static void drawMarker()
    {
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom, so the block at the top starts at H - 40 = 110 and
        // reaches row 149.
        glScissor(0, H - 40, 50, 40);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on, the scissor would confine the clear of the next frame to the marker block.
        glDisable(GL_SCISSOR_TEST);
    }

    // Emptying the call record first makes the wait end on a frame drawn after this point and not
    // on an earlier one.
    void redrawAndWait()
    {
        f.window->calls.clear();
        f.window->drawFrame(true);
        ASSERT_TRUE(pumpUntil([&] { return !f.window->calls.empty(); }));
        pump(50);
    }

    // The marker block in the top-left corner, the background everywhere else. A lossy
    // picture is checked away from the block's edges only, with a tolerance.
    static void expectPicture(const qv_Image& image, bool lossy = false)
    {
        ASSERT_EQ(image.getWidth(), W);
        ASSERT_EQ(image.getHeight(), H);
        // JPEG changes colours slightly, so up to 8 is allowed there; the other formats must match
        // exactly.
        const int tolerance = lossy ? 8 : 0;
        EXPECT_TRUE(nearColor(imagePixel(image, 0, 0), marker, tolerance));
        EXPECT_TRUE(nearColor(imagePixel(image, 20, 15), marker, tolerance));
        if (!lossy) {
            // The block covers columns 0 to 49 and rows 0 to 39. Its last pixel is red, and the
            // neighbours to the right and below already show the background, which catches a shift
            // by one pixel.
            EXPECT_TRUE(nearColor(imagePixel(image, 49, 39), marker, tolerance));
            EXPECT_TRUE(nearColor(imagePixel(image, 50, 39), background, tolerance));
            EXPECT_TRUE(nearColor(imagePixel(image, 49, 40), background, tolerance));
        }
        EXPECT_TRUE(nearColor(imagePixel(image, 0, H - 1), background, tolerance));
        EXPECT_TRUE(nearColor(imagePixel(image, W - 1, 0), background, tolerance));
        EXPECT_TRUE(nearColor(imagePixel(image, W - 1, H - 1), background, tolerance));
        EXPECT_TRUE(nearColor(imagePixel(image, 100, 75), background, tolerance));
    }

    // Declared before the window so that it is destroyed after it: the window stays bound to this
    // scene until it goes.
    qv_Scene scene;
    // The last argument leaves the window unshown; SetUp shows it once everything is connected.
    ShownWindow f{W, H, 0, 0, W, H, false};
    std::function<void()> inDraw;
};

TEST_F(WindowSnapshot, FrontBufferHoldsTheLastFrameWithOpaquePixels)
{
    qv_Image image;
    ASSERT_TRUE(f.window->snapshot(&image, QV_SNAP_FRONT_BUFFER));
    expectPicture(image);
    EXPECT_EQ(image.getAlpha(100, 75), 255);
}

TEST_F(WindowSnapshot, DuringTheDrawTheBackBufferHoldsTheNewFrameAndTheFrontTheOldOne)
{
    // Every value other than front buffer and screen reads the back buffer.
    qv_Image front;
    qv_Image back;
    qv_Image other;
    bool ok[3] = {false, false, false};
    // Runs at the end of a draw, after the marker and before the buffers are swapped. Outside that
    // moment the two buffers could not be told apart in this way.
    inDraw = [&] {
        ok[0] = f.window->snapshot(&front, QV_SNAP_FRONT_BUFFER);
        ok[1] = f.window->snapshot(&back, QV_SNAP_BACK_BUFFER);
        ok[2] = f.window->snapshot(&other, static_cast<qv_SnapSource>(7));
        inDraw = nullptr;
    };
    // The change to green is what separates the buffers: the front one still has the old blue, the
    // back one already has the new frame.
    scene.setBackgroundColor(0.0, 1.0, 0.0);
    redrawAndWait();
    ASSERT_TRUE(ok[0] && ok[1] && ok[2]);
    EXPECT_TRUE(nearColor(imagePixel(front, 100, 75), background, 0));
    EXPECT_TRUE(nearColor(imagePixel(back, 100, 75), {0, 255, 0}, 0));
    EXPECT_TRUE(nearColor(imagePixel(other, 100, 75), {0, 255, 0}, 0));
    // The marker is in the back buffer as well, since it was drawn before the hook ran.
    EXPECT_TRUE(nearColor(imagePixel(back, 10, 10), marker, 0));
}

TEST_F(WindowSnapshot, ScreenCopyShowsTheWindowTopRowFirst)
{
    qv_Image image;
    ASSERT_TRUE(f.window->snapshot(&image, QV_SNAP_SCREEN));
    expectPicture(image);
    // The screen has no alpha: a 24-bit screen leaves the pad byte of its pixels at 0.
    EXPECT_EQ(image.getAlpha(100, 75), 0);
}

TEST_F(WindowSnapshot, ScreenCopyOfAWindowPartlyOffTheScreenIsBlackThere)
{
    // The screen is 1024 pixels wide: 124 columns of the window stay on it.
    f.top->position(900, 300);
    // The move is carried out by the window system, so the test waits until FLTK has been told the
    // new position.
    ASSERT_TRUE(pumpUntil([&] { return f.top->x() == 900; }));
    redrawAndWait();
    qv_Image image;
    ASSERT_TRUE(f.window->snapshot(&image, QV_SNAP_SCREEN));
    // The picture keeps the full window width; the part off the screen is filled in, not cut away.
    ASSERT_EQ(image.getWidth(), W);
    EXPECT_TRUE(nearColor(imagePixel(image, 10, 10), marker, 0));
    // Columns 0 to 123 are on the screen, as 1024 - 900 = 124, so column 123 is the last real one
    // and column 124 the first black one.
    EXPECT_TRUE(nearColor(imagePixel(image, 123, 100), background, 0));
    EXPECT_TRUE(nearColor(imagePixel(image, 124, 100), black, 0));
    EXPECT_TRUE(nearColor(imagePixel(image, W - 1, 0), black, 0));
}

TEST_F(WindowSnapshot, NullImageFailsForEverySource)
{
    for (qv_SnapSource source : {QV_SNAP_FRONT_BUFFER, QV_SNAP_BACK_BUFFER, QV_SNAP_SCREEN}) {
        EXPECT_FALSE(f.window->snapshot(nullptr, source)) << source;
    }
}

TEST_F(WindowSnapshot, SnapshotRequestsARedraw)
{
    qv_Image image;
    // No redraw may be pending beforehand, or the check below would pass without the snapshot
    // having asked for one.
    ASSERT_EQ(f.window->damage(), 0);
    f.window->snapshot(&image, QV_SNAP_SCREEN);
    EXPECT_NE(f.window->damage(), 0);
}

struct FileCase {
    const char* name;
    qv_SnapFileFormat format;
    const char* signature;  // first bytes of the file
    bool lossy;
};

// Makes failure messages name the format instead of dumping the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class WindowSnapshotFile : public WindowSnapshot, public testing::WithParamInterface<FileCase> {
protected:
    // The default branch also takes the made-up format 7, matching the expectation that unknown
    // formats are written as BMP.
    static bool load(qv_Image& image, const std::string& path, qv_SnapFileFormat format)
    {
        switch (format) {
        case QV_SNAPFILE_PNG:
            return image.loadPNG(path);
        case QV_SNAPFILE_JPEG:
            return image.loadJPEG(path);
        default:
            return image.loadBMP(path);
        }
    }
};

TEST_P(WindowSnapshotFile, WritesTheCaptureInTheChosenFormat)
{
    const FileCase c = GetParam();
    const ScratchDir scratch;
    const std::string path = scratch.file(std::string("snapshot.") + c.name);
    for (qv_SnapSource source : {QV_SNAP_FRONT_BUFFER, QV_SNAP_SCREEN}) {
        SCOPED_TRACE(source);
        std::remove(path.c_str());  // the second source writes afresh
        ASSERT_TRUE(f.window->snapshotToFile(path, c.format, source));
        // The window keeps the capture it wrote. It is compared exactly even for JPEG, because the
        // loss happens in the file and not in this image.
        expectPicture(f.window->getSnapshotImage());

        std::ifstream in(path, std::ios::binary);
        // Four bytes are enough for the longest signature, PNG's. Shorter ones are compared over
        // their own length only.
        std::string head(4, '\0');
        in.read(&head[0], 4);
        EXPECT_EQ(head.substr(0, std::string(c.signature).size()), c.signature);

        qv_Image image;
        ASSERT_TRUE(load(image, path, c.format));
        expectPicture(image, c.lossy);
        // Holds for the screen source too, although its capture has alpha 0 in memory.
        EXPECT_EQ(image.getAlpha(100, 75), 255);  // written without alpha
    }
}

// The first field is both the file extension and the test name suffix, so it has to be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Formats, WindowSnapshotFile,
                         testing::Values(FileCase{"png", QV_SNAPFILE_PNG, "\x89PNG", false},
                                         FileCase{"jpeg", QV_SNAPFILE_JPEG, "\xFF\xD8\xFF", true},
                                         FileCase{"bmp", QV_SNAPFILE_BMP, "BM", false},
                                         FileCase{"other", static_cast<qv_SnapFileFormat>(7), "BM", false}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(WindowSnapshot, AFailedWriteReturnsFalse)
{
    const ScratchDir scratch;
    // The folders in this path are never created, so opening the file for writing fails.
    const std::string path = scratch.file("no/such/folder/shot.png");
    EXPECT_FALSE(f.window->snapshotToFile(path, QV_SNAPFILE_PNG, QV_SNAP_SCREEN));
    EXPECT_EQ(f.window->getSnapshotImage().getWidth(), W);  // the capture itself worked
}

TEST(WindowSnapshotUnshown, WithoutAShownWindowNothingIsCapturedOrWritten)
{
    // The window exists but is never shown, so it has neither buffers nor a place on the screen to
    // read from.
    ShownWindow f(W, H, 0, 0, W, H, false);
    qv_Image image(4, 4);
    for (qv_SnapSource source : {QV_SNAP_FRONT_BUFFER, QV_SNAP_BACK_BUFFER, QV_SNAP_SCREEN}) {
        EXPECT_FALSE(f.window->snapshot(&image, source)) << source;
    }
    const ScratchDir scratch;
    const std::string path = scratch.file("unshown.bmp");
    EXPECT_FALSE(f.window->snapshotToFile(path, QV_SNAPFILE_BMP, QV_SNAP_SCREEN));
    EXPECT_FALSE(f.window->snapshotToFile(path, QV_SNAPFILE_BMP, QV_SNAP_FRONT_BUFFER));
    // A refused capture must not leave an empty file behind either.
    EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
