/*
 * Exercises an image whose pixels are four bytes each, kept in storage with sides rounded up to
 * powers of two. Callers address pixels from the top left, while rows are stored from the bottom
 * up, so the tests check both the getters and the raw bytes. Padding beyond the picture exists in
 * storage but cannot be reached by coordinates. Changes to the picture raise an update flag with a
 * region, and the tests clear that flag first to show whether a call changed anything. Refused
 * calls must leave pixels, size and flag as they were.
 */
#include "qvtoolkit/shape/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>

namespace {

struct Region {
    int x, y, w, h;
};

Region regionOf(const qv_Image& image)
{
    Region r{};
    image.getUpdateRegion(r.x, r.y, r.w, r.h);
    return r;
}

// A region of -1 in all four fields stands for the whole image and counts only together with a
// raised flag. A cleared flag goes with a region of zeros instead.
void expectWholeRegion(const qv_Image& image)
{
    const Region r = regionOf(image);
    EXPECT_TRUE(image.getUpdateFlag());
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, -1);
    EXPECT_EQ(r.w, -1);
    EXPECT_EQ(r.h, -1);
}

// The values stay ints because the getters return -1 outside the picture, which an unsigned byte
// could not hold.
std::array<int, 4> rgbaAt(const qv_Image& image, int x, int y)
{
    return {image.getRed(x, y), image.getGreen(x, y), image.getBlue(x, y), image.getAlpha(x, y)};
}

// Fills every pixel with a value that tells its position apart.
void paintPositions(qv_Image& image)
{
    // Pixel (4, 2) becomes (4, 2, 6, 200). The values tell positions apart only while both
    // coordinates stay within 255, since putPixel clamps larger components.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) image.putPixel(x, y, x, y, x + y, 200);
}

// A storage width of 0 marks a size that must leave the image empty; the test derives all its
// other expectations for that row from it.
struct StorageCase {
    int width, height;
    int storageWidth, storageHeight;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as the type.
void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }
class ImageStorage : public testing::TestWithParam<StorageCase> {};

TEST_P(ImageStorage, SizesArePowersOfTwoOfAtLeast64)
{
    const StorageCase c = GetParam();
    qv_Image image(c.width, c.height);
    const bool empty = c.storageWidth == 0;
    EXPECT_EQ(image.getWidth(), empty ? 0 : c.width);
    EXPECT_EQ(image.getHeight(), empty ? 0 : c.height);
    EXPECT_EQ(image.getStorageWidth(), c.storageWidth);
    EXPECT_EQ(image.getStorageHeight(), c.storageHeight);
    EXPECT_EQ(image.getPixelData() == nullptr, empty);
    if (!empty) {
        EXPECT_EQ(image.getPixelData()[0], 0);
        // The last byte is read to show that storage really reaches the rounded size. For 131072 x
        // 64 that is 33554432 bytes.
        const std::size_t bytes = std::size_t(c.storageWidth) * std::size_t(c.storageHeight) * 4;
        EXPECT_EQ(image.getPixelData()[bytes - 1], 0);
    }
}

// The rows sit on both sides of each step: 64 stays 64 while 65 becomes 128, and 65536 stays while
// 65537 becomes 131072. A side of 131073 would need the next power, 262144, and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageStorage,
    testing::Values(StorageCase{100, 30, 128, 64}, StorageCase{64, 64, 64, 64},
                    StorageCase{1, 1, 64, 64}, StorageCase{65, 64, 128, 64},
                    StorageCase{1, 1000, 64, 1024}, StorageCase{65536, 1, 65536, 64},
                    StorageCase{65537, 1, 131072, 64}, StorageCase{131072, 1, 131072, 64},
                    // Sizes the storage rule cannot hold, and non-positive sizes, stay empty.
                    StorageCase{131073, 1, 0, 0}, StorageCase{1, 131073, 0, 0},
                    StorageCase{0, 5, 0, 0}, StorageCase{5, 0, 0, 0}, StorageCase{-3, 5, 0, 0}));

TEST(Image, ConstructionSetsTypeAndTextureName)
{
    qv_Image image(4, 4);
    EXPECT_EQ(image.getObjectType(), QV_IMAGE);
    // The number is checked as well as the name, so renumbering the enumerator fails this test.
    EXPECT_EQ(image.getObjectType(), 23);
    EXPECT_EQ(image.getTextureName(), 0u);
    qv_Image empty;
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_EQ(empty.getStorageWidth(), 0);
}

TEST(Image, PixelsAreStoredBottomUp)
{
    qv_Image image(100, 30);
    ASSERT_TRUE(image.putPixel(0, 0, 1, 2, 3, 4));
    const unsigned char* data = image.getPixelData();
    // The offset is (x + (height - 1 - y) * storage width) * 4. For the top left pixel of a 100 x
    // 30 picture that is row 29 of a 128 wide storage. Using the picture width 100 here would land
    // on another pixel.
    const std::size_t topLeft = (0 + 29 * 128) * 4;
    EXPECT_EQ(topLeft, 14848u);
    EXPECT_EQ(data[topLeft], 1);
    EXPECT_EQ(data[topLeft + 1], 2);
    EXPECT_EQ(data[topLeft + 2], 3);
    EXPECT_EQ(data[topLeft + 3], 4);

    ASSERT_TRUE(image.putPixel(99, 29, 9, 8, 7, 6));  // bottom right: storage row 0
    // The pointer was taken before this second putPixel, so the check also relies on pixel writes
    // leaving the storage where it is.
    EXPECT_EQ(data[99 * 4], 9);
    EXPECT_EQ(data[99 * 4 + 3], 6);
    EXPECT_EQ(rgbaAt(image, 99, 29), (std::array<int, 4>{9, 8, 7, 6}));
}

TEST(Image, PutPixelClampsAndDefaultsAlpha)
{
    qv_Image image(3, 3);
    ASSERT_TRUE(image.putPixel(1, 1, 300, -5, 128, 256));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(rgbaAt(image, 1, 1), (std::array<int, 4>{255, 0, 128, 255}));
    ASSERT_TRUE(image.putPixel(2, 0, 10, 20, 30));
    EXPECT_EQ(rgbaAt(image, 2, 0), (std::array<int, 4>{10, 20, 30, 255}));

    // The single-component setters clamp in the same way and touch one byte each; together they
    // fill a pixel that started as zeros.
    ASSERT_TRUE(image.putRed(0, 2, 400));
    ASSERT_TRUE(image.putGreen(0, 2, -1));
    ASSERT_TRUE(image.putBlue(0, 2, 77));
    ASSERT_TRUE(image.putAlpha(0, 2, 1000));
    EXPECT_EQ(rgbaAt(image, 0, 2), (std::array<int, 4>{255, 0, 77, 255}));
}

TEST(Image, ColoursConvertToBytesAndBack)
{
    qv_Image image(2, 2);
    // Each component becomes the integer part of (component + 1e-8) x 255.
    ASSERT_TRUE(image.putColor(0, 0, qv_Color(0.2, 1.0, 0.0)));
    // 0.2 is stored slightly above its decimal value, so the product is just over 51 and is cut to
    // 51. 1.0 gives 255.00000255, which is cut to 255.
    EXPECT_EQ(rgbaAt(image, 0, 0), (std::array<int, 4>{51, 255, 0, 255}));
    const qv_Color back = image.getPixelColor(0, 0);
    EXPECT_DOUBLE_EQ(back.getRed(), static_cast<float>(51 / 255.0));
    EXPECT_DOUBLE_EQ(back.getAlpha(), 1.0);

    // Column 2 is the first one past a picture two pixels wide. Reading a colour there gives
    // opaque black, which cannot be told from a real black pixel; contains can tell them apart.
    const qv_Color outside = image.getPixelColor(2, 0);
    EXPECT_EQ(outside, qv_Color(0.0, 0.0, 0.0));
    EXPECT_FALSE(image.putColor(-1, 0, qv_Color(1.0, 1.0, 1.0)));

    qv_Color half;
    half.init(0.5, 0.5, 0.5, 0.5);
    image.fill(half);
    // 0.5 x 255 is 127.5 and is cut, not rounded, to 127. The alpha is converted like the other
    // components.
    EXPECT_EQ(rgbaAt(image, 1, 1), (std::array<int, 4>{127, 127, 127, 127}));
}

TEST(Image, OutsideThePictureNothingChanges)
{
    qv_Image image(3, 2);  // storage 64 x 64: (3, 0) is padding, still outside the picture
    // A new image is already marked for update, so the flag is cleared here; otherwise a refused
    // write that raised it would go unnoticed.
    image.setUpdateFlag(false);
    const int points[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1000000, 1000000}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        EXPECT_FALSE(image.contains(p[0], p[1]));
        EXPECT_FALSE(image.putPixel(p[0], p[1], 1, 1, 1, 1));
        EXPECT_FALSE(image.putPixel(p[0], p[1], 1, 1, 1));
        EXPECT_FALSE(image.putRed(p[0], p[1], 1));
        EXPECT_FALSE(image.putGreen(p[0], p[1], 1));
        EXPECT_FALSE(image.putBlue(p[0], p[1], 1));
        EXPECT_FALSE(image.putAlpha(p[0], p[1], 1));
        EXPECT_EQ(rgbaAt(image, p[0], p[1]), (std::array<int, 4>{-1, -1, -1, -1}));
    }
    EXPECT_FALSE(image.getUpdateFlag());
    // The scan covers all 16384 bytes, padding included, because a write at (3, 0) would fall
    // inside the storage. ASSERT stops at the first wrong byte and avoids thousands of messages.
    for (int i = 0; i < 64 * 64 * 4; ++i) ASSERT_EQ(image.getPixelData()[i], 0) << i;

    EXPECT_TRUE(image.contains(2, 1));
    EXPECT_EQ(image.getRed(3, 0), -1);  // x = width

    qv_Image empty;
    EXPECT_FALSE(empty.contains(0, 0));
    EXPECT_EQ(empty.getRed(0, 0), -1);
    EXPECT_FALSE(empty.putPixel(0, 0, 1, 1, 1));
}

// Every storage byte, padding included, is zero after sizing, also where the memory held
// an earlier picture (small storages come back from the heap, large ones from the system).
TEST(Image, SizingGivesZeroStorageEvenInReusedMemory)
{
    // These sides give storages of 64, 128 and 2048 pixels square, or 16384, 65536 and 16777216
    // bytes.
    for (const int side : {3, 100, 1500}) {
        SCOPED_TRACE(side);
        for (int round = 0; round < 3; ++round) {
            qv_Image image(side, side);
            const std::size_t bytes =
                std::size_t(image.getStorageWidth()) * std::size_t(image.getStorageHeight()) * 4;
            const unsigned char* data = image.getPixelData();
            std::size_t nonZero = 0;
            // Non-zero bytes are counted and tested once, as a test macro for every one of up to
            // 16 million bytes would be slow.
            for (std::size_t i = 0; i < bytes; ++i) nonZero += data[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            image.fill(255, 255, 255, 255);
            image.allocate(side, side);
            // The pointer is fetched again because allocate may have replaced the storage. The
            // byte count still holds, since the same side gives the same storage size.
            data = image.getPixelData();
            for (std::size_t i = 0; i < bytes; ++i) nonZero += data[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            image.fill(255, 255, 255, 255);  // freed filled: the next round may get this memory
        }
    }
}

TEST(Image, FillCoversPaddingAndRejectsOutOfRangeValues)
{
    qv_Image image(3, 2);
    image.fill(10, 20, 30, 40);
    const unsigned char* data = image.getPixelData();
    // This is the last pixel of the 64 x 64 storage, at byte 16380. It lies in the padding, so
    // only a fill of the whole storage reaches it.
    const std::size_t last = (std::size_t(64) * 64 - 1) * 4;
    EXPECT_EQ(data[last], 10);
    EXPECT_EQ(data[last + 3], 40);
    EXPECT_EQ(rgbaAt(image, 2, 1), (std::array<int, 4>{10, 20, 30, 40}));

    image.setUpdateFlag(false);
    // Each row puts a different component out of range. Unlike putPixel, which clamps, fill
    // refuses the whole call.
    const int rejected[][4] = {{256, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 300, 0}, {0, 0, 0, -1}};
    for (const auto& v : rejected) {
        image.fill(v[0], v[1], v[2], v[3]);
        EXPECT_EQ(rgbaAt(image, 0, 0), (std::array<int, 4>{10, 20, 30, 40}));
    }
    EXPECT_FALSE(image.getUpdateFlag());
    image.fill(0, 0, 0, 255);
    EXPECT_EQ(rgbaAt(image, 1, 1), (std::array<int, 4>{0, 0, 0, 255}));
    expectWholeRegion(image);
}

TEST(Image, UpdateFlagAndRegion)
{
    qv_Image image(8, 8);
    expectWholeRegion(image);

    // Clearing the flag also resets the region to zeros, while setting a region below raises the
    // flag again.
    image.setUpdateFlag(false);
    EXPECT_FALSE(image.getUpdateFlag());
    Region r = regionOf(image);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);

    image.setUpdateRegion(1, 2, 3, 4);
    EXPECT_TRUE(image.getUpdateFlag());
    r = regionOf(image);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.h, 4);

    image.putPixel(0, 0, 1, 1, 1);  // any pixel change marks the whole image
    expectWholeRegion(image);

    // The first call zeroes the region, so the second has to bring back the -1 values; otherwise a
    // marked image would carry an empty region.
    image.setUpdateFlag(false);
    image.setUpdateFlag(true);
    expectWholeRegion(image);

    image.setUpdateFlag(false);
    // Clearing drops the picture and still marks the image for update.
    image.clear();
    expectWholeRegion(image);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getStorageHeight(), 0);
}

TEST(Image, CopiesStorageButNotTheTextureName)
{
    qv_Image source(5, 3);
    paintPositions(source);
    source.setTextureName(7);

    qv_Image copy(source);
    EXPECT_EQ(copy.getObjectType(), QV_IMAGE);
    EXPECT_EQ(copy.getWidth(), 5);
    EXPECT_EQ(copy.getHeight(), 3);
    EXPECT_EQ(copy.getTextureName(), 0u);
    EXPECT_EQ(rgbaAt(copy, 4, 2), rgbaAt(source, 4, 2));
    // Different addresses show that the copy owns its own pixels.
    EXPECT_NE(copy.getPixelData(), source.getPixelData());

    qv_Image target(2, 2);
    target.setTextureName(3);
    target.copyFrom(source);
    EXPECT_EQ(target.getTextureName(), 3u);
    // Pixel (3, 1) lay outside the old 2 x 2 target, so reading it also proves that copyFrom took
    // over the size.
    EXPECT_EQ(rgbaAt(target, 3, 1), rgbaAt(source, 3, 1));

    target.setUpdateFlag(false);
    target.copyFrom(target);  // copying from itself changes nothing
    EXPECT_FALSE(target.getUpdateFlag());
    EXPECT_EQ(rgbaAt(target, 3, 1), rgbaAt(source, 3, 1));

    target = qv_Image();
    EXPECT_EQ(target.getWidth(), 0);
    EXPECT_EQ(target.getPixelData(), nullptr);
}

TEST(Image, AllocateReplacesTheOldPicture)
{
    qv_Image image(4, 4);
    image.fill(9, 9, 9, 9);
    image.allocate(2, 70, false);
    EXPECT_EQ(image.getStorageWidth(), 64);
    EXPECT_EQ(image.getStorageHeight(), 128);
    // The old fill of 9 must be gone even with false as the third argument. A height of 70 makes
    // row 69 the last one.
    EXPECT_EQ(rgbaAt(image, 1, 69), (std::array<int, 4>{0, 0, 0, 0}));
    // A refused size empties the image here; it does not keep the previous picture.
    image.allocate(0, 4, true);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getStorageWidth(), 0);
}

struct ExtractCase {
    const char* name;
    int x, y, w, h;
};

void PrintTo(const ExtractCase& c, std::ostream* os) { *os << c.name; }
class ImageExtractRejects : public testing::TestWithParam<ExtractCase> {};

TEST_P(ImageExtractRejects, LeavesTheTargetAsItWas)
{
    const ExtractCase c = GetParam();
    qv_Image source(10, 6);
    qv_Image target(2, 2);
    target.putPixel(1, 1, 5, 6, 7, 8);
    EXPECT_FALSE(target.extract(&source, c.x, c.y, c.w, c.h));
    EXPECT_EQ(target.getWidth(), 2);
    EXPECT_EQ(rgbaAt(target, 1, 1), (std::array<int, 4>{5, 6, 7, 8}));
}

// For hugeWidth and hugeX the sum of start and length does not fit in an int, so a bounds check
// that adds them as ints would overflow. The names become part of the test names, and GoogleTest
// requires them to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageExtractRejects,
    testing::Values(ExtractCase{"negativeX", -1, 0, 2, 2}, ExtractCase{"negativeY", 0, -1, 2, 2},
                    ExtractCase{"zeroWidth", 0, 0, 0, 2}, ExtractCase{"zeroHeight", 0, 0, 2, 0},
                    ExtractCase{"pastRight", 9, 0, 2, 1}, ExtractCase{"pastBottom", 0, 5, 1, 2},
                    ExtractCase{"hugeWidth", 1, 0, 2147483647, 1},
                    ExtractCase{"hugeX", 2147483647, 0, 1, 1}),
    [](const testing::TestParamInfo<ExtractCase>& info) { return info.param.name; });

TEST(Image, ExtractCopiesTheRectangle)
{
    qv_Image source(10, 6);
    paintPositions(source);
    qv_Image part;
    // The rectangle ends exactly at 7 + 3 = 10 and 4 + 2 = 6, the largest allowed. The empty
    // target takes its size from it.
    ASSERT_TRUE(part.extract(&source, 7, 4, 3, 2));  // touches the right and bottom edges
    EXPECT_EQ(part.getWidth(), 3);
    EXPECT_EQ(part.getHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rgbaAt(part, x, y), rgbaAt(source, 7 + x, 4 + y));
    expectWholeRegion(part);

    // A null source and the image itself as source are both refused, and the earlier part stays.
    EXPECT_FALSE(part.extract(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(part.extract(&part, 0, 0, 1, 1));
    EXPECT_EQ(part.getWidth(), 3);
}

TEST(Image, PasteCopiesInWhenItFits)
{
    qv_Image target(8, 5);
    qv_Image piece(3, 2);
    paintPositions(piece);

    target.setUpdateFlag(false);
    target.paste(piece, 5, 3);  // flush with the right and bottom edges
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rgbaAt(target, 5 + x, 3 + y), rgbaAt(piece, x, y));
    EXPECT_EQ(rgbaAt(target, 4, 3), (std::array<int, 4>{0, 0, 0, 0}));
    expectWholeRegion(target);

    qv_Image before(target);
    target.setUpdateFlag(false);
    // A piece that does not fit completely is dropped, not clipped: at (6, 0) it would end at
    // column 9 of 8. Since paste is called for its effect alone, the cleared flag and the pixel
    // comparison show that nothing happened.
    const int misses[][2] = {{6, 0}, {0, 4}, {-1, 0}, {0, -1}, {2147483647, 0}};
    for (const auto& at : misses) target.paste(piece, at[0], at[1]);
    qv_Image tooBig(9, 1);
    target.paste(tooBig, 0, 0);
    EXPECT_FALSE(target.getUpdateFlag());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(rgbaAt(target, x, y), rgbaAt(before, x, y));

    target.paste(target, 0, 0);  // onto itself: unchanged
    EXPECT_EQ(rgbaAt(target, 6, 4), rgbaAt(before, 6, 4));
}

}  // namespace
