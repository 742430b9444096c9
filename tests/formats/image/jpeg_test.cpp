/*
 * Checks that pictures survive being written as JPEG and read back, that differently coded files
 * decode alike, and that damaged input fails and leaves an empty image. Test data starts as a
 * JpegPlan, becomes bytes in makeJPEG, is patched or cut where damage is wanted, and reaches
 * loadJPEGData through loadFromHeap. Pixels are compared within kTolerance where JPEG loses
 * detail, and exactly where two decodes start from the same coefficients. The failure reason has
 * to be read straight after the load it belongs to, because the next load replaces it.
 */
#include "qvtoolkit/shape/image.h"

#include "tests/formats/image/image_builders.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

using qv_test::Bytes;
using qv_test::JpegPlan;

// The block lives until the load has returned, so the pointer stays valid for the whole decode.
// Tests that limit the decoder's memory pass workMemory; the others get the default.
bool loadFromHeap(qv_Image& image, const Bytes& bytes,
                  long workMemory = qv_Image::defaultJPEGWorkMemory)
{
    const qv_test::HeapBlock block(bytes);
    return image.loadJPEGData(block.data.get(), block.size, workMemory);
}

// Red follows x and green follows y, so a swapped or mirrored axis changes the colours. The casts
// wrap from 32 up (32 * 8 = 256 becomes 0), so larger pictures repeat the ramp; the tests that
// check values against the ramp stay below that, with 23 * 8 = 184 as the largest.
std::array<unsigned char, 3> gradient(int x, int y)
{
    return {static_cast<unsigned char>(x * 8), static_cast<unsigned char>(y * 8),
            static_cast<unsigned char>(128)};
}

// Component count and arithmetic coding keep the defaults of JpegPlan; a test that needs another
// value changes the returned plan.
JpegPlan colourPlan(int width, int height, bool progressive = false)
{
    JpegPlan s;
    s.width = width;
    s.height = height;
    s.progressive = progressive;
    s.pixel = gradient;
    return s;
}

// Smooth images survive JPEG within a few levels per channel.
constexpr int kTolerance = 10;

TEST(Jpeg, RoundTripWithinTolerance)
{
    const ScratchDir scratch;
    qv_Image image(21, 13);  // not a multiple of the 8 x 8 blocks
    // All values stay inside a byte: red ends at 200, green at 180, and blue falls from 200 to
    // 100. Alpha is 17 so that the reader's 255 cannot be mistaken for a stored value.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) image.putPixel(x, y, x * 10, y * 15, 200 - x * 5, 17);
    const std::string path = scratch.file("roundtrip.jpg");
    ASSERT_TRUE(image.saveJPEG(path, 95));

    // Starts with another size, so the checks below show that loading replaces the old dimensions.
    qv_Image back(3, 3);
    ASSERT_TRUE(back.loadJPEG(path));
    ASSERT_EQ(back.getWidth(), 21);
    ASSERT_EQ(back.getHeight(), 13);
    // Storage is wider than the picture: 21 columns are kept in rows of 64, so code that walks the
    // pixel data must step by the storage width.
    EXPECT_EQ(back.getStorageWidth(), 64);
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 21; ++x) {
            EXPECT_NEAR(back.getRed(x, y), x * 10, kTolerance) << x << ", " << y;
            EXPECT_NEAR(back.getGreen(x, y), y * 15, kTolerance) << x << ", " << y;
            EXPECT_NEAR(back.getBlue(x, y), 200 - x * 5, kTolerance) << x << ", " << y;
            // JPEG carries no alpha, so the 17 written above is lost and the reader fills in
            // opaque. No compression is involved, hence the exact comparison.
            EXPECT_EQ(back.getAlpha(x, y), 255);
        }
    }
}

TEST(Jpeg, QualityIsClampedToZeroThroughHundred)
{
    const ScratchDir scratch;
    qv_Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image.putPixel(x, y, x * 16, y * 16, (x * y) % 256);
    const std::pair<int, int> pairs[] = {{150, 100}, {-5, 0}};
    for (const auto& [given, clamped] : pairs) {
        // Both files are overwritten for each pair, so after the loop clamped.jpg holds the last
        // pair's result, quality 0.
        ASSERT_TRUE(image.saveJPEG(scratch.file("given.jpg"), given));
        ASSERT_TRUE(image.saveJPEG(scratch.file("clamped.jpg"), clamped));
        EXPECT_EQ(qv_test::readBytes(scratch.file("given.jpg")),
                  qv_test::readBytes(scratch.file("clamped.jpg")))
            << given;
    }
    // Shows that quality changes the output at all; if it were ignored, the equalities in the loop
    // would hold for nothing. This relies on {-5, 0} being the last pair.
    ASSERT_TRUE(image.saveJPEG(scratch.file("q50.jpg"), 50));
    EXPECT_NE(qv_test::readBytes(scratch.file("q50.jpg")), qv_test::readBytes(scratch.file("clamped.jpg")));
}

TEST(Jpeg, GreyscaleIsExpandedToRgb)
{
    JpegPlan s;
    s.width = 8;
    s.height = 4;
    s.components = 1;
    // With one component the first array value serves as the grey level, from 0 to 7 * 30 = 210.
    s.pixel = [](int x, int) { return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 30), 0, 0}; };
    qv_Image image;
    ASSERT_TRUE(loadFromHeap(image, qv_test::makeJPEG(s)));
    for (int x = 0; x < 8; ++x) {
        EXPECT_NEAR(image.getRed(x, 2), x * 30, kTolerance);
        // Loss affects the one grey sample before it is copied to three channels, so the channels
        // must agree exactly even though the level itself is only near.
        EXPECT_EQ(image.getRed(x, 2), image.getGreen(x, 2));
        EXPECT_EQ(image.getRed(x, 2), image.getBlue(x, 2));
    }
}

TEST(Jpeg, ArithmeticCodingDecodesAsHuffmanCodingDoes)
{
    JpegPlan plan = colourPlan(24, 16);
    qv_Image huffman;
    ASSERT_TRUE(loadFromHeap(huffman, qv_test::makeJPEG(plan)));
    // Only the entropy coding changes between the two files; size and pixels come from the same
    // plan.
    plan.arithmetic = true;
    qv_Image arithmetic;
    ASSERT_TRUE(loadFromHeap(arithmetic, qv_test::makeJPEG(plan))) << qv_getImageReadError();
    ASSERT_EQ(arithmetic.getWidth(), 24);
    // The same coefficients, coded differently: the same pixels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(arithmetic.getGreen(x, y), huffman.getGreen(x, y));
}

TEST(Jpeg, RowsAreTopDown)
{
    qv_Image image;
    // The 24 rows span three rows of 8 x 8 blocks. Green rises with y, so a picture read bottom-up
    // would give about 184 at row 0 and 0 at row 23.
    ASSERT_TRUE(loadFromHeap(image, qv_test::makeJPEG(colourPlan(8, 24, true))));
    EXPECT_NEAR(image.getGreen(0, 0), 0, kTolerance);
    EXPECT_NEAR(image.getGreen(0, 23), 23 * 8, kTolerance);
    EXPECT_NEAR(image.getRed(7, 0), 7 * 8, kTolerance);
}

TEST(Jpeg, ProgressiveFilesNeedTheirWorkMemory)
{
    const Bytes file = qv_test::makeJPEG(colourPlan(256, 256, true));
    qv_Image image;
    // The same file loads with the default limit, so the failure with 64 KB below comes from the
    // limit alone.
    EXPECT_TRUE(loadFromHeap(image, file));
    // The whole-image coefficient buffers need about 200 KB here.
    EXPECT_FALSE(loadFromHeap(image, file, 64 * 1024));
    // The failed read has also dropped the 256 x 256 picture that the first load left in the
    // image.
    EXPECT_EQ(image.getWidth(), 0);
}

TEST(Jpeg, TruncatedBlocksFailWithoutReadingPastTheEnd)
{
    for (bool progressive : {false, true}) {
        const Bytes file = qv_test::makeJPEG(colourPlan(16, 16, progressive));
        // Tries each proper prefix, from no bytes up to a file that lacks just its last byte.
        for (std::size_t n = 0; n < file.size(); ++n) {
            // A 2 x 2 image to begin with, so that width 0 afterwards proves the failure emptied
            // it.
            qv_Image image(2, 2);
            const Bytes prefix(file.begin(), file.begin() + std::ptrdiff_t(n));
            ASSERT_FALSE(loadFromHeap(image, prefix)) << "length " << n;
            ASSERT_EQ(image.getWidth(), 0);
        }
        // The uncut file loads, so the failures above are due to the cut and not to the plan.
        qv_Image image;
        EXPECT_TRUE(loadFromHeap(image, file));
    }
}

TEST(Jpeg, CorruptFilesFailAndLeaveAnEmptyImage)
{
    const ScratchDir scratch;
    const Bytes good = qv_test::makeJPEG(colourPlan(16, 16));
    Bytes noImage = good;
    noImage[1] = 0xD9;  // start-of-image marker replaced
    Bytes zeroSize = good;
    // Frame header: width and height follow "FF C0, length, precision".
    const std::string text(good.begin(), good.end());
    // FF C0 marks a baseline frame, which is why the plan above is not progressive.
    const std::size_t sof = text.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // The marker takes bytes 0 and 1 from sof, the length 2 and 3, and the precision 4. Bytes 5
    // and 6 are therefore the height, which comes before the width; only the height becomes 0.
    zeroSize[sof + 5] = zeroSize[sof + 6] = 0;
    for (const Bytes& file : {noImage, zeroSize, Bytes{0xFF, 0xD8}, Bytes{}}) {
        qv_Image image(4, 4);
        image.fill(7, 7, 7, 7);
        EXPECT_FALSE(loadFromHeap(image, file));
        EXPECT_EQ(image.getWidth(), 0);
    }
    qv_Image image;
    // A null pointer must fail even when the length claims 10 bytes.
    EXPECT_FALSE(image.loadJPEGData(nullptr, 10));
    EXPECT_FALSE(image.loadJPEG(scratch.file("missing.jpg")));
}

// Data the library decodes with a warning loads, as every viewer shows it: a destroyed
// marker before the tables, or stray bytes before one, are skipped.
TEST(Jpeg, WarningsDoNotFailTheRead)
{
    const Bytes good = qv_test::makeJPEG(colourPlan(16, 16));
    qv_Image expected;
    ASSERT_TRUE(loadFromHeap(expected, good));
    Bytes badMarker = good;
    badMarker[3] = 0x01;  // the first segment's marker destroyed
    Bytes strayBytes = good;
    const std::string text(good.begin(), good.end());
    const std::size_t dqt = text.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    // None of the three bytes is FF, so they cannot be taken for the start of a marker.
    strayBytes.insert(strayBytes.begin() + std::ptrdiff_t(dqt), {0x00, 0x13, 0x37});
    for (const Bytes& file : {badMarker, strayBytes}) {
        qv_Image image;
        ASSERT_TRUE(loadFromHeap(image, file)) << qv_getImageReadError();
        // A warning that is tolerated leaves no reason behind; callers may treat a non-empty
        // reason as a failure.
        EXPECT_EQ(qv_getImageReadError(), "");
        ASSERT_EQ(image.getWidth(), 16);
        // The three channels are packed into one integer, red highest, so one assertion compares a
        // whole pixel. Equality is exact because the coefficients are untouched.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(image.getRed(x, y) << 16 | image.getGreen(x, y) << 8 | image.getBlue(x, y),
                          expected.getRed(x, y) << 16 | expected.getGreen(x, y) << 8 |
                              expected.getBlue(x, y));
    }
}

// Found by the fuzzer: the library skips stray bytes after the start-of-image marker, so
// such a file loads; the kind of a file is therefore told by that marker alone.
TEST(Jpeg, StrayByteAfterTheStartMarkerLoadsAndIsAJpeg)
{
    const Bytes file = qv_test::readBytes(std::string(QV_FIXTURE_DIR) +
                                          "/../fuzz/regressions/jpeg/stray-byte-after-start-of-image.jpg");
    // Also stops the test when nothing could be read, before file[2] is indexed.
    ASSERT_GT(file.size(), 3u);
    // In an ordinary file the byte after FF D8 is the FF of the next marker.
    ASSERT_NE(file[2], 0xFF);
    qv_Image image;
    ASSERT_TRUE(loadFromHeap(image, file)) << qv_getImageReadError();
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(qv_imageFileTypeOf(file.data(), file.size()), QV_IMAGE_FILE_JPEG);
    // One byte is half of the start marker, too little to tell the kind.
    EXPECT_EQ(qv_imageFileTypeOf(file.data(), 1), QV_IMAGE_FILE_UNKNOWN);
    EXPECT_EQ(qv_imageFileTypeOf(nullptr, 10), QV_IMAGE_FILE_UNKNOWN);
}

// The end of the data before the end of the picture is the one warning that fails:
// the rest of the picture would be grey.
TEST(Jpeg, TruncatedDataFailsWithItsReason)
{
    const Bytes good = qv_test::makeJPEG(colourPlan(64, 64));
    qv_Image image;
    // The headers survive the cut, so decoding begins and then runs out of data.
    EXPECT_FALSE(loadFromHeap(image, Bytes(good.begin(), good.end() - 40)));
    EXPECT_EQ(qv_getImageReadError(), "JPEG data truncated");
    // A complete start marker followed at once by the end marker: nothing is cut off, so the
    // reason is the library's own text behind the prefix "JPEG: ".
    EXPECT_FALSE(loadFromHeap(image, Bytes{0xFF, 0xD8, 0xFF, 0xD9}));  // an error: no image
    EXPECT_EQ(qv_getImageReadError(), "JPEG: JPEG datastream contains no image");
}

TEST(Jpeg, SaveFailsForEmptyImageOrUnwritablePath)
{
    const ScratchDir scratch;
    qv_Image empty;
    EXPECT_FALSE(empty.saveJPEG(scratch.file("empty.jpg"), 90));
    qv_Image image(2, 2);
    // Saving does not create directories on the way to the file.
    EXPECT_FALSE(image.saveJPEG(scratch.file("no/such/dir/x.jpg"), 90));
    // Wider than the format allows: the library's error ends the write with false.
    qv_Image wide(70000, 1);
    // JPEG stores a width in 16 bits, so 70000 is beyond the largest value it can express, 65535.
    EXPECT_FALSE(wide.saveJPEG(scratch.file("wide.jpg"), 90));
}

}  // namespace
