// The decoded-image budget: one process-wide limit that every reader checks before it
// allocates the picture.
#include "qvtoolkit/shape/image.h"

#include "tests/formats/image/image_builders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv_test::Bytes;

class ImageBudget : public testing::Test {
protected:
    void TearDown() override { qv_setImageBudget(qv_defaultImageBudget); }
};

TEST_F(ImageBudget, DefaultHoldsTheLargestTexture)
{
    EXPECT_EQ(qv_getImageBudget(), std::size_t(16384) * 16384 * 4);
    qv_setImageBudget(1000);
    EXPECT_EQ(qv_getImageBudget(), 1000u);
}

Bytes bmpOf(int width, int height)
{
    return qv_test::makeBMP(24, width, height, {}, [](int, int) { return 0x405060u; });
}

Bytes pngOf(int width, int height)
{
    qv_test::PngPlan plan;
    plan.width = width;
    plan.height = height;
    plan.colorType = PNG_COLOR_TYPE_GRAY;
    plan.rows.assign(std::size_t(height), Bytes(std::size_t(width), 0x80));
    return qv_test::makePNG(plan);
}

Bytes jpegOf(int width, int height)
{
    qv_test::JpegPlan plan;
    plan.width = width;
    plan.height = height;
    plan.pixel = [](int, int) { return std::array<unsigned char, 3>{64, 80, 96}; };
    return qv_test::makeJPEG(plan);
}

bool load(qv_Image& image, const std::string& kind, const Bytes& bytes)
{
    const qv_test::HeapBlock block(bytes);
    if (kind == "bmp") return image.loadBMPData(block.data.get(), block.size) == QV_IMAGE_OK;
    if (kind == "png") return image.loadPNGData(block.data.get(), block.size);
    return image.loadJPEGData(block.data.get(), block.size);
}

// The budget counts the storage: 64 x 64 fills 64 x 64 x 4 bytes exactly, while 65 x 1
// needs a storage of 128 x 64.
TEST_F(ImageBudget, EveryReaderChecksTheStorageAgainstIt)
{
    qv_setImageBudget(64 * 64 * 4);
    for (const std::string kind : {"bmp", "png", "jpeg"}) {
        SCOPED_TRACE(kind);
        const Bytes fits = kind == "bmp" ? bmpOf(64, 64) : kind == "png" ? pngOf(64, 64) : jpegOf(64, 64);
        const Bytes over = kind == "bmp" ? bmpOf(65, 1) : kind == "png" ? pngOf(65, 1) : jpegOf(65, 1);
        qv_Image image(5, 5);
        ASSERT_TRUE(load(image, kind, fits)) << qv_getImageReadError();
        EXPECT_EQ(image.getWidth(), 64);
        EXPECT_FALSE(load(image, kind, over));
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(qv_getImageReadError(), "over the image budget");
    }
    // Over the budget is a bad file: status 2, like any other.
    qv_Image image;
    const qv_test::HeapBlock block(bmpOf(65, 1));
    EXPECT_EQ(image.loadBMPData(block.data.get(), block.size), QV_IMAGE_BAD_FORMAT);
    // Images the program makes itself are not limited.
    qv_Image made(200, 200);
    EXPECT_EQ(made.getWidth(), 200);
}

TEST_F(ImageBudget, RunLengthBmpIsCheckedBeforeItsRowsAreRead)
{
    // Four bytes of data can address any size: the budget alone stops it.
    const Bytes file = qv_test::makeBMPParts(40, 8, 100000, 100000, 1, {}, {0x112233}, {0, 1});
    qv_setImageBudget(std::size_t(1) << 20);
    qv_Image image;
    const qv_test::HeapBlock block(file);
    EXPECT_EQ(image.loadBMPData(block.data.get(), block.size), QV_IMAGE_BAD_FORMAT);
    EXPECT_EQ(qv_getImageReadError(), "over the image budget");
}

// Found by the fuzzer: 355 bytes of arithmetic-coded JPEG declaring 9488 x 65474 made the
// reader grow its buffer to hundreds of megabytes. The default budget refuses it before
// anything is decoded.
TEST_F(ImageBudget, TinyJpegDeclaringAHugePictureIsRefused)
{
    const Bytes file = qv_test::readBytes(std::string(QV_FIXTURE_DIR) +
                                          "/../fuzz/regressions/jpeg/small-file-large-allocation.jpg");
    ASSERT_EQ(file.size(), 355u);
    qv_Image image;
    EXPECT_FALSE(load(image, "jpeg", file));
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(qv_getImageReadError(), "over the image budget");
}

}  // namespace
