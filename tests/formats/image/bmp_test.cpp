/*
 * Checks how qv_Image reads and writes BMP files. A file is built in memory, copied by
 * loadFromHeap into a heap block of its exact size and given to loadBMPData; rgbaAt then fetches
 * pixels for comparison. Files to be refused are mostly made by patching header fields of a valid
 * one through with16 and with32, or put together from parts, as rle does. The reason text from
 * qv_getImageReadError is state shared between images and replaced by a later load, so it is read
 * straight after the load it belongs to. The save tests check raw bytes in a scratch directory and
 * then load the file back.
 */
#include "qvtoolkit/shape/image.h"

#include "tests/formats/image/image_builders.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using qv_test::Bytes;

// One array for all four channels lets a single comparison report the whole pixel when it differs.
std::array<int, 4> rgbaAt(const qv_Image& image, int x, int y)
{
    return {image.getRed(x, y), image.getGreen(x, y), image.getBlue(x, y), image.getAlpha(x, y)};
}

// Builds the value from single bytes, so host byte order and alignment do not matter. The casts
// come before the shifts because a byte of 128 or more shifted by 24 would not fit an int. The
// caller must make sure that at + 3 lies inside b.
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The block is freed on return, so the tests that look at pixels afterwards also need the image to
// hold its own copy.
int loadFromHeap(qv_Image& image, const Bytes& bytes)
{
    const qv_test::HeapBlock block(bytes);
    return image.loadBMPData(block.data.get(), block.size);
}

const std::vector<std::uint32_t> kPalette16 = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x112233, 0x445566, 0x778899, 0xAABBCC,
    0xDDEEFF, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203, 0xFFFFFF};

// Repeats the 16 colours so that they also fill the 256 entries of an 8-bit table: index 18 gives
// entry 2, 0x00FF00. The expected pixels go through the same function.
std::uint32_t tableColour(std::uint32_t index) { return kPalette16[index % 16]; }

struct DepthCase {
    int bits;
    int width;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// DepthCase.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.bits << " bits, width " << c.width; }
class BmpDepths : public testing::TestWithParam<DepthCase> {};

// Every depth at widths that leave a partial last byte and row padding.
TEST_P(BmpDepths, DecodesEveryPixel)
{
    const DepthCase c = GetParam();
    const int height = 3;
    // Number of palette entries, 16 for 4 bits. It is 0 above 8 bits, where the lambda below
    // returns before it would divide by it.
    const std::uint32_t levels = c.bits <= 8 ? (1u << c.bits) : 0;
    // Gives neighbouring pixels different values. At 4 bits, (4, 2) gives 28 + 6 = 34, which
    // modulo 16 is index 2. Above 8 bits red follows x, green follows y and blue is fixed, so
    // swapped channels or axes show up. Widths must stay small enough for x * 40 to fit a byte;
    // the largest here is 3 * 40 = 120.
    auto value = [&](int x, int y) -> std::uint32_t {
        if (c.bits <= 8) return std::uint32_t(x * 7 + y * 3) % levels;
        const std::uint32_t rgb = std::uint32_t(x * 40) << 16 | std::uint32_t(y * 70) << 8 | 0x5Au;
        return c.bits == 32 ? rgb | std::uint32_t(x * 20) << 24 : rgb;
    };
    std::vector<std::uint32_t> palette;
    if (c.bits <= 8)
        for (std::uint32_t i = 0; i < levels; ++i) palette.push_back(tableColour(i));
    // The padding is filled with 0xEE rather than 0, so a reader that takes padding for pixels
    // gets visibly wrong colours.
    const Bytes file = qv_test::makeBMP(c.bits, c.width, height, palette, value, 0xEE);

    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, file), QV_IMAGE_OK);
    ASSERT_EQ(image.getWidth(), c.width);
    ASSERT_EQ(image.getHeight(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t v = value(x, y);
            const std::uint32_t rgb = c.bits <= 8 ? tableColour(v) : v & 0xFFFFFF;
            // Only 32-bit files carry a fourth byte, stored inverted: at x = 2 it is 40, so the
            // alpha expected is 215.
            const int alpha = c.bits == 32 ? 255 - int(v >> 24) : 255;
            EXPECT_EQ(rgbaAt(image, x, y),
                      (std::array<int, 4>{int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF),
                                          alpha}))
                << x << ", " << y;
        }
    }
}

// Bytes used and stored per row: 13 pixels of 1 bit take 2 of 4, 5 of 4 bits take 3 of 4, 6 of 8
// bits take 6 of 8, and 3 of 24 bits take 9 of 12. The last two cases fill their 12 bytes exactly
// and cover rows without padding.
INSTANTIATE_TEST_SUITE_P(Table, BmpDepths,
                         testing::Values(DepthCase{1, 13}, DepthCase{4, 5}, DepthCase{8, 6},
                                         DepthCase{24, 3}, DepthCase{24, 4}, DepthCase{32, 3}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the width is needed to tell the two 24-bit cases
                             // apart.
                             return std::to_string(info.param.bits) + "bits_width" +
                                    std::to_string(info.param.width);
                         });

TEST(Bmp, ThirtyTwoBitFourthByteIsInvertedAlpha)
{
    // A fourth byte of 0 has to come out opaque and 0xFF fully transparent, with the colour kept
    // in both cases.
    auto value = [](int x, int) -> std::uint32_t { return x == 0 ? 0x00102030u : 0xFF102030u; };
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, qv_test::makeBMP(32, 2, 1, {}, value)), QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 0, 0), (std::array<int, 4>{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (std::array<int, 4>{0x10, 0x20, 0x30, 0}));
}

TEST(Bmp, WritesPaddedTwentyFourBitRows)
{
    const ScratchDir scratch;
    qv_Image image(3, 2);
    // The alphas 4 and 0 are chosen to be lost: a 24-bit file has no room for them, and both
    // pixels read back as 255 below.
    image.putPixel(0, 0, 1, 2, 3, 4);    // top left
    image.putPixel(2, 1, 10, 20, 30, 0);  // bottom right
    const std::string path = scratch.file("rgb.bmp");
    ASSERT_TRUE(image.saveBMP(path, false));
    const Bytes file = qv_test::readBytes(path);

    // 14 + 40 bytes of headers, then two rows of 3 * 3 = 9 bytes, each rounded up to 12.
    ASSERT_EQ(file.size(), 54u + 12u * 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // From here on the header fields in file order: file size 54 + 24 = 78, reserved, data offset,
    // header size, width, height, planes and bits per pixel.
    EXPECT_EQ(le32(file, 2), 78u);
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 3u);
    EXPECT_EQ(le32(file, 22), 2u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
    // Six 32-bit fields, at 30 to 50, are written as 0, the first of them being the compression.
    for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(le32(file, at), 0u) << at;

    // First row in the file is the bottom picture row: pixel (2, 1) is its last pixel.
    EXPECT_EQ(file[54 + 6], 30);
    EXPECT_EQ(file[54 + 7], 20);
    EXPECT_EQ(file[54 + 8], 10);
    for (int i = 9; i < 12; ++i) EXPECT_EQ(file[54 + i], 0) << "padding " << i;
    EXPECT_EQ(file[66], 3);  // second row starts with pixel (0, 0), blue first
    EXPECT_EQ(file[67], 2);
    EXPECT_EQ(file[68], 1);
    for (int i = 9; i < 12; ++i) EXPECT_EQ(file[66 + i], 0) << "padding " << i;

    qv_Image back;
    ASSERT_TRUE(back.loadBMP(path));
    EXPECT_EQ(rgbaAt(back, 0, 0), (std::array<int, 4>{1, 2, 3, 255}));
    EXPECT_EQ(rgbaAt(back, 2, 1), (std::array<int, 4>{10, 20, 30, 255}));
}

TEST(Bmp, WritesThirtyTwoBitsWithInvertedAlpha)
{
    const ScratchDir scratch;
    qv_Image image(1, 2);
    image.putPixel(0, 0, 5, 6, 7, 0);
    // The two rows have different alphas, so the checks below also show which row was written
    // first.
    image.putPixel(0, 1, 8, 9, 10, 200);
    const std::string path = scratch.file("rgba.bmp");
    ASSERT_TRUE(image.saveBMP(path, true));
    const Bytes file = qv_test::readBytes(path);
    ASSERT_EQ(file.size(), 54u + 4u * 2u);
    EXPECT_EQ(file[28], 32);
    EXPECT_EQ(file[54 + 3], 255 - 200);  // bottom row first
    // Rows of one 32-bit pixel need no padding, so the second file row, picture row 0, starts at
    // 54 + 4 = 58 with its blue byte.
    EXPECT_EQ(file[58], 7);
    EXPECT_EQ(file[58 + 3], 255);  // alpha 0 is stored as 255

    qv_Image back;
    ASSERT_TRUE(back.loadBMP(path));
    EXPECT_EQ(rgbaAt(back, 0, 0), (std::array<int, 4>{5, 6, 7, 0}));
    EXPECT_EQ(rgbaAt(back, 0, 1), (std::array<int, 4>{8, 9, 10, 200}));
}

TEST(Bmp, SaveFailsForEmptyImageOrUnwritablePath)
{
    const ScratchDir scratch;
    qv_Image empty;
    // An image without a size cannot be saved, even though the path itself can be written.
    EXPECT_FALSE(empty.saveBMP(scratch.file("empty.bmp"), false));
    qv_Image image(2, 2);
    // The folders in this path do not exist, and saving must report that as a failure.
    EXPECT_FALSE(image.saveBMP(scratch.file("no/such/dir/x.bmp"), false));
}

TEST(Bmp, AbsentInputsGiveAnEmptyImage)
{
    const ScratchDir scratch;
    qv_Image image(4, 4);
    // A null pointer counts as no picture and succeeds, whatever length comes with it. An empty
    // path below is treated alike, while a named file that is missing is a failure; all three drop
    // the old picture.
    EXPECT_EQ(image.loadBMPData(nullptr, 100), QV_IMAGE_OK);
    EXPECT_EQ(image.getWidth(), 0);
    // The picture is allocated again before each load, so that a width of 0 can only come from
    // that load.
    image.allocate(4, 4);
    EXPECT_TRUE(image.loadBMP(""));
    EXPECT_EQ(image.getWidth(), 0);
    image.allocate(4, 4);
    EXPECT_FALSE(image.loadBMP(scratch.file("missing.bmp")));
    EXPECT_EQ(image.getWidth(), 0);
}

// The base for the patched files: two rows of 6 bytes padded to 8 after 54 bytes of headers, 70
// bytes in all. The patches aim at data offset 10, header size 14, width 18, height 22, bit depth
// 28 and compression 30.
Bytes validRGB() { return qv_test::makeBMP(24, 2, 2, {}, [](int, int) { return 0x123456u; }); }

// Takes the file by value and returns the changed copy, so calls can be nested and the caller's
// file stays as it was. Both bytes from at onwards must exist.
Bytes with16(Bytes b, std::size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
    return b;
}

// Low byte first, as BMP stores numbers: 4000 is written as A0 0F 00 00.
Bytes with32(Bytes b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    return b;
}

// The name also becomes the suffix of the test name, so it must be unique and made of letters,
// digits or underscores.
struct RejectCase {
    const char* name;
    Bytes file;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }
class BmpRejects : public testing::TestWithParam<RejectCase> {};

// Every rejected file gives status 2 and leaves nothing of the previous picture.
TEST_P(BmpRejects, StatusTwoAndNoOldPicture)
{
    qv_Image image(5, 5);
    image.fill(1, 2, 3, 4);
    EXPECT_EQ(loadFromHeap(image, GetParam().file), QV_IMAGE_BAD_FORMAT);
    // The loops accept an empty image, where they do not run, as well as one with a size, which
    // must then be cleared throughout. The check after them asks in both cases that the old red
    // value 1 is gone.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(rgbaAt(image, x, y), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_NE(image.getRed(0, 0), 1);
}

// The colour count in the header is 0, so the two entries show only in the data offset, 54 + 2 * 4
// = 62. Pixel 0 uses a valid index; pixel 1 alone makes the file bad.
Bytes indexPastTable()
{
    // 8-bit file whose table holds 2 entries while a pixel uses entry 5.
    return qv_test::makeBMP(8, 2, 1, {0x111111, 0x222222},
                            [](int x, int) { return x == 0 ? 1u : 5u; });
}

// Each case breaks one thing in an otherwise valid file. The most negative height, 0x80000000, has
// no positive counterpart in 32 bits, so it cannot simply be negated. An offset of 0xFFFFFFF0
// wraps to 0 when 16 is added in 32 bits. The table cases use 8-bit files because a wrong data
// offset is an error there, while above 8 bits it is tolerated, as a later test shows.
INSTANTIATE_TEST_SUITE_P(
    Table, BmpRejects,
    testing::Values(
        RejectCase{"wrongSignature", [] { Bytes b = validRGB(); b[1] = 'X'; return b; }()},
        RejectCase{"twoBits", with16(validRGB(), 28, 2)},
        RejectCase{"zeroBits", with16(validRGB(), 28, 0)},
        RejectCase{"runLengthAtTwentyFourBits", with32(validRGB(), 30, 1)},
        RejectCase{"masksAtTwentyFourBits", with32(validRGB(), 30, 3)},
        RejectCase{"embeddedJpeg", with32(validRGB(), 30, 4)},
        RejectCase{"unknownCompression", with32(validRGB(), 30, 0x12345)},
        RejectCase{"headerSizeTwenty", with32(validRGB(), 14, 20)},
        RejectCase{"headerPastEnd", with32(validRGB(), 14, 4000)},
        RejectCase{"widthTooLarge", with32(validRGB(), 18, 131073)},
        RejectCase{"heightTooLarge", with32(validRGB(), 22, 131073)},
        RejectCase{"mostNegativeHeight", with32(validRGB(), 22, 0x80000000u)},
        RejectCase{"negativeWidth", with32(validRGB(), 18, 0x80000000u)},
        // Sizes the rows cannot hold: a tiny file must not allocate a huge image.
        RejectCase{"rowsMissing", with32(with32(validRGB(), 18, 131072), 22, 131072)},
        RejectCase{"tableBeforeHeaders",
                   with32(qv_test::makeBMP(8, 1, 1, {0}, [](int, int) { return 0u; }), 10, 20)},
        RejectCase{"tablePastEnd",
                   with32(qv_test::makeBMP(8, 1, 1, {0}, [](int, int) { return 0u; }), 10,
                          0xFFFFFFF0u)},
        RejectCase{"indexPastTable", indexPastTable()}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// A width of 0 is a success without a picture, not a bad file, even though rows still follow. The
// storage width is checked separately because it can be larger than the picture's.
TEST(Bmp, ZeroSizeIsAnEmptyImage)
{
    qv_Image image(3, 3);
    EXPECT_EQ(loadFromHeap(image, with32(validRGB(), 18, 0)), QV_IMAGE_OK);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getStorageWidth(), 0);
}

// Above 8 bits a data offset that cannot be right (past the end, or into the headers as
// some writers leave it) means the rows follow the headers.
TEST(Bmp, ImpossibleDataOffsetAboveEightBitsMeansRowsAfterTheHeaders)
{
    // The file has 70 bytes and its headers end at 54, so 4000 lies past the end while 0 and 20
    // lie inside the headers.
    for (std::uint32_t offset : {4000u, 0u, 20u}) {
        qv_Image image;
        ASSERT_EQ(loadFromHeap(image, with32(validRGB(), 10, offset)), QV_IMAGE_OK) << offset;
        EXPECT_EQ(rgbaAt(image, 1, 1), (std::array<int, 4>{0x12, 0x34, 0x56, 255}));
    }
}

// A gap between the headers and the rows, as writers leave to align the pixel data:
// the rows are read where the offset says, at every depth.
TEST(Bmp, DataOffsetPlacesTheRowsAtEveryDepth)
{
    for (int bits : {8, 24, 32}) {
        const std::vector<std::uint32_t> palette =
            bits == 8 ? std::vector<std::uint32_t>{0x000000, 0x123456} : std::vector<std::uint32_t>{};
        // Only the pixel (1, 1) is coloured, so rows read from the wrong place show up either
        // there or at the black corner (0, 0).
        Bytes file = qv_test::makeBMP(bits, 2, 2, palette, [bits](int x, int y) {
            return bits == 8 ? std::uint32_t(x == 1 && y == 1) : (x == 1 && y == 1 ? 0x123456u : 0u);
        });
        const std::uint32_t offset = le32(file, 10);
        // Six bytes move the rows from 62 to 68 in the 8-bit file and from 54 to 60 in the others.
        // The file size field at byte 2 is not updated, so the reader has to accept it being 6 too
        // small.
        file.insert(file.begin() + offset, 6, 0xAB);
        file = with32(file, 10, offset + 6);
        qv_Image image;
        ASSERT_EQ(loadFromHeap(image, file), QV_IMAGE_OK) << bits;
        EXPECT_EQ(rgbaAt(image, 1, 1), (std::array<int, 4>{0x12, 0x34, 0x56, 255})) << bits;
        EXPECT_EQ(rgbaAt(image, 0, 0), (std::array<int, 4>{0, 0, 0, 255})) << bits;
    }
}

// Every shorter prefix of valid files fails without reading past its end.
TEST(Bmp, TruncatedBlocksFail)
{
    const Bytes files[] = {
        validRGB(),
        qv_test::makeBMP(4, 3, 2, {0x010203, 0x040506, 0x070809},
                         [](int x, int) { return std::uint32_t(x); }),
        qv_test::makeBMP(32, 1, 2, {}, [](int, int) { return 0x80FFFFFFu; })};
    for (const Bytes& file : files) {
        // Length 0 still comes with a non-null pointer and must fail, unlike the null pointer,
        // which means no picture. The longest prefix lacks a single byte, which in the first file
        // is only row padding, and is refused too.
        for (std::size_t n = 0; n < file.size(); ++n) {
            qv_Image image;
            const Bytes prefix(file.begin(), file.begin() + std::ptrdiff_t(n));
            ASSERT_EQ(loadFromHeap(image, prefix), QV_IMAGE_BAD_FORMAT) << "length " << n;
            ASSERT_EQ(image.getWidth(), 0);
        }
        // The whole file must load, which shows that the failures above came from the cut alone.
        qv_Image image;
        EXPECT_EQ(loadFromHeap(image, file), QV_IMAGE_OK);
    }
}

using Rgba = std::array<int, 4>;
// What run-length data leaves untouched is transparent, and so differs from index 0 of the table
// below, which is opaque black.
const Rgba kClear{0, 0, 0, 0};
const std::vector<std::uint32_t> kRleTable = {0x000000, 0x102030, 0x405060, 0x708090,
                                              0xA0B0C0, 0xD0E0F0};
// The index must be 0 to 5, as the table has six entries.
Rgba tableRgba(int i)
{
    const std::uint32_t c = kRleTable[std::size_t(i)];
    return {int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF), 255};
}

// Compression 1 is run-length data of 8-bit indices and 2 of 4-bit ones. A negative height is
// passed on unchanged to make a top-down file.
Bytes rle(int bits, int width, int height, const Bytes& data)
{
    return qv_test::makeBMPParts(40, bits, width, height, bits == 8 ? 1 : 2, {}, kRleTable, data);
}

// 4 x 3, bottom row first: a run, an absolute group running past the row's end, the end
// of the line; in the middle row a move right and up; a run in the top row; the end.
const Bytes kRle8Data = {2, 1,  0, 3, 2, 3, 4, 0,  0, 0,  0, 2, 1, 1,  1, 5,  0, 1};

TEST(BmpRunLength, EightBitRunsGroupsMovesAndUntouchedPixels)
{
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, rle(8, 4, 3, kRle8Data)), QV_IMAGE_OK) << qv_getImageReadError();
    // Top row first. The run 2, 1 fills two pixels of the bottom row; the group 2, 3, 4 starts at
    // x = 2, so its 4 falls past the width and is dropped, and the 0 after it pads the group to an
    // even length. After the line end the move 1, 1 goes from (0, 1) to (1, 0), where one pixel of
    // 5 is written.
    const Rgba expected[3][4] = {{kClear, tableRgba(5), kClear, kClear},
                                 {kClear, kClear, kClear, kClear},
                                 {tableRgba(1), tableRgba(1), tableRgba(2), tableRgba(3)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(rgbaAt(image, x, y), expected[y][x]) << x << ", " << y;
}

TEST(BmpRunLength, FourBitRunsAlternateTheirTwoIndices)
{
    // 6 x 2: a run of 5 alternating 1 and 2, then one pixel of 3; the top row an absolute
    // group of 3 (two bytes) and a run of 3 of index 4.
    const Bytes data = {5, 0x12, 1, 0x30, 0, 0,  0, 3, 0x45, 0x10, 3, 0x44, 0, 1};
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, rle(4, 6, 2, data)), QV_IMAGE_OK) << qv_getImageReadError();
    // The high half of a byte comes first: 0x12 over five pixels gives 1 2 1 2 1. The group 0x45
    // 0x10 gives 4 5 1 and leaves its last half unused; as it takes two bytes, no padding byte
    // follows.
    const int bottom[6] = {1, 2, 1, 2, 1, 3};
    const int top[6] = {4, 5, 1, 4, 4, 4};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(rgbaAt(image, x, 1), tableRgba(bottom[x])) << x;
        EXPECT_EQ(rgbaAt(image, x, 0), tableRgba(top[x])) << x;
    }
}

TEST(BmpRunLength, EndOfTheRowsEndsTheDataWithoutItsMarker)
{
    // The second line end moves past the top row, so nothing is left to fill. The same end of data
    // with rows still open is an error, as rle8Cut(10) shows below.
    const Bytes data = {4, 1, 0, 0, 4, 2, 0, 0};  // two rows, each closed, no end marker
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, rle(8, 4, 2, data)), QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 3, 0), tableRgba(2));
    EXPECT_EQ(rgbaAt(image, 3, 1), tableRgba(1));
}

// The reason is compared as a whole, so a changed wording in the reader has to be changed here
// too.
struct ReasonCase {
    const char* name;
    Bytes file;
    const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }
class BmpReasons : public testing::TestWithParam<ReasonCase> {};

// A refused file gives status 2, an empty image and a reason a user can act on.
TEST_P(BmpReasons, RefusedWithItsReason)
{
    qv_Image image(3, 3);
    EXPECT_EQ(loadFromHeap(image, GetParam().file), QV_IMAGE_BAD_FORMAT);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(qv_getImageReadError(), GetParam().reason);
}

// Keeps the first bytes of the 18 in kRle8Data, and keep must not exceed that. 5 stops inside the
// absolute group, 10 just after the first line end with two rows open, and 12 between the move
// code and its two distances.
Bytes rle8Cut(std::size_t keep)
{
    return rle(8, 4, 3, Bytes(kRle8Data.begin(), kRle8Data.begin() + std::ptrdiff_t(keep)));
}

// The files are built so that one particular check refuses them. Four bytes without the signature
// are called not a BMP rather than truncated. Index 6 is the first past the six entries. 0xF00F
// has two separate groups of ones, and 0xF0000 lies wholly above 16 bits. At 1000 x 1000 the rows
// would need 3,000,000 bytes, yet the picture is well within the default image budget, so the
// missing data is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Table, BmpReasons,
    testing::Values(
        ReasonCase{"notBmp", Bytes{'P', 'K', 3, 4}, "not a BMP file"},
        ReasonCase{"compression", with32(validRGB(), 30, 4), "unsupported BMP compression 4"},
        ReasonCase{"depth", with16(validRGB(), 28, 2), "unsupported BMP bit depth 2"},
        ReasonCase{"headerSize", with32(validRGB(), 14, 20), "unsupported BMP header size 20"},
        ReasonCase{"runLengthTopDown", rle(8, 4, -3, kRle8Data), "top-down BMP with run-length data"},
        ReasonCase{"runLengthDepth", qv_test::makeBMPParts(40, 4, 4, 3, 1, {}, kRleTable, kRle8Data),
                   "BMP run-length data of bit depth 4"},
        ReasonCase{"runLengthCut", rle8Cut(10), "truncated BMP run-length data"},
        ReasonCase{"runLengthCutInGroup", rle8Cut(5), "truncated BMP run-length data"},
        ReasonCase{"runLengthCutInMove", rle8Cut(12), "truncated BMP run-length data"},
        ReasonCase{"runLengthIndexPastTable", rle(8, 4, 3, {2, 6, 0, 1}),
                   "BMP colour index past the colour table"},
        ReasonCase{"maskNotContiguous",
                   qv_test::makeBMPParts(40, 16, 1, 1, 3, qv_test::masks({0xF00F, 0x00F0, 0x0F00}), {},
                                         Bytes(4, 0)),
                   "BMP colour mask not contiguous"},
        ReasonCase{"maskWiderThanPixel",
                   qv_test::makeBMPParts(40, 16, 1, 1, 3, qv_test::masks({0xF0000, 0x00F0, 0x000F}), {},
                                         Bytes(4, 0)),
                   "BMP colour mask wider than the pixel"},
        ReasonCase{"masksAtEightBits",
                   qv_test::makeBMPParts(40, 8, 1, 1, 3, qv_test::masks({0xE0, 0x1C, 0x03}), {0},
                                         Bytes(4, 0)),
                   "BMP colour masks at bit depth 8"},
        ReasonCase{"masksMissing", qv_test::makeBMPParts(40, 32, 1, 1, 3, {}, {}, {}),
                   "truncated BMP colour masks"},
        ReasonCase{"rowsMissing", with32(with32(validRGB(), 18, 1000), 22, 1000),
                   "truncated BMP pixel data"}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

// Colour masks: each channel's bits scaled to 0 ... 255 with rounding, so that the
// largest value of any width is full intensity.
TEST(BmpMasks, ChannelsScaleToFullRange)
{
    // 16 bits, A4R4G4B4 in a 56-byte header (red, green, blue, alpha masks inside it).
    Bytes header56 = qv_test::makeBMPParts(56, 16, 2, 1, 3, {}, {}, {0x9F, 0xF5, 0x00, 0x00});
    const Bytes masks = qv_test::masks({0x0F00, 0x00F0, 0x000F, 0xF000});
    // Byte 54 is 14 + 40, where the masks sit inside the longer header. They overwrite its zeros,
    // so the data offset stays right; passed as extra they would come after the header instead.
    std::copy(masks.begin(), masks.end(), header56.begin() + 54);
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, header56), QV_IMAGE_OK) << qv_getImageReadError();
    // 0xF59F: alpha 15, red 5, green 9, blue 15; the second pixel is all 0.
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{85, 153, 255, 255}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (Rgba{0, 0, 0, 0}));

    // 32 bits with masks of 10 bits (2-10-10-10): 1023 is 255, 512 rounds to 128.
    const std::uint32_t pixel = 3u << 30 | 1023u << 20 | 512u << 10 | 1u;
    // masks serves here only to write the pixel as four little-endian bytes.
    const Bytes data = qv_test::masks({pixel});
    const Bytes wide = qv_test::makeBMPParts(
        40, 32, 1, 1, 6, qv_test::masks({0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}), {}, data);
    ASSERT_EQ(loadFromHeap(image, wide), QV_IMAGE_OK) << qv_getImageReadError();
    // 512 * 255 / 1023 is 127.6 and rounds to 128, while 1 * 255 / 1023 is 0.25 and rounds to 0.
    // The two alpha bits hold 3, their largest value, and give 255.
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{255, 128, 0, 255}));
}

// Without an alpha mask a 32-bit file keeps the old rule (alpha = 255 - fourth byte);
// with one, alpha is straight. The masks of an uncompressed file's long header are not
// in force, as writers fill them in for files of every kind.
TEST(BmpMasks, AlphaMaskDecidesTheFourthByte)
{
    // 0x40 tells the two rules apart: straight alpha is 64, inverted it is 191.
    const Bytes pixel = {0x30, 0x20, 0x10, 0x40};  // blue, green, red, fourth byte
    const Bytes rgbMasks = qv_test::masks({0xFF0000, 0xFF00, 0xFF});
    const Bytes argbMasks = qv_test::masks({0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    qv_Image image;
    // Compression 3 is followed by three masks here, and 6 further down by four, the last one for
    // alpha.
    ASSERT_EQ(loadFromHeap(image, qv_test::makeBMPParts(40, 32, 1, 1, 3, rgbMasks, {}, pixel)),
              QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{0x10, 0x20, 0x30, 255 - 0x40}));
    ASSERT_EQ(loadFromHeap(image, qv_test::makeBMPParts(40, 32, 1, 1, 6, argbMasks, {}, pixel)),
              QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{0x10, 0x20, 0x30, 0x40}));

    Bytes v5 = qv_test::makeBMPParts(124, 32, 1, 1, 0, {}, {}, pixel);
    // The masks are present in the header, but compression is 0, so alpha must still be inverted.
    std::copy(argbMasks.begin(), argbMasks.end(), v5.begin() + 54);
    ASSERT_EQ(loadFromHeap(image, v5), QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{0x10, 0x20, 0x30, 255 - 0x40}));
    v5 = with32(v5, 30, 3);  // the same header, now with its masks in force
    ASSERT_EQ(loadFromHeap(image, v5), QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{0x10, 0x20, 0x30, 0x40}));
}

// Top-down rows: the first row in the file is the top of the picture.
TEST(Bmp, NegativeHeightMeansTopDownRows)
{
    // The blue value is different for each of the six pixels, so a swapped row or column cannot go
    // unnoticed.
    const Bytes bottomUp = qv_test::makeBMP(24, 2, 3, {}, [](int x, int y) {
        return std::uint32_t(x * 0x40 + y * 0x10);
    });
    Bytes topDown = bottomUp;
    const std::size_t rowSize = 8;
    // Reverses the three rows of 6 bytes padded to 8: r = 0 takes the last row of the bottom-up
    // file, which is the top of the picture. Only the order changes, not the bytes within a row.
    for (int r = 0; r < 3; ++r)
        std::copy(bottomUp.begin() + 54 + std::ptrdiff_t((2 - r) * rowSize),
                  bottomUp.begin() + 54 + std::ptrdiff_t((3 - r) * rowSize),
                  topDown.begin() + 54 + std::ptrdiff_t(r * rowSize));
    // -3 becomes 0xFFFFFFFD, the two's complement form in which the signed height is stored.
    topDown = with32(topDown, 22, std::uint32_t(-3));
    qv_Image a;
    qv_Image b;
    ASSERT_EQ(loadFromHeap(a, bottomUp), QV_IMAGE_OK);
    ASSERT_EQ(loadFromHeap(b, topDown), QV_IMAGE_OK);
    ASSERT_EQ(b.getHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(rgbaAt(a, x, y), rgbaAt(b, x, y)) << x << ", " << y;
    // A fixed value as well, since two images that are wrong in the same way would still be equal:
    // 1 * 0x40 + 2 * 0x10 = 0x60.
    EXPECT_EQ(rgbaAt(b, 1, 2), (Rgba{0, 0, 0x60, 255}));
}

// The core header of the oldest files: 16-bit sizes and three-byte table entries.
TEST(Bmp, CoreHeaderWithThreeByteTable)
{
    Bytes file{0x42, 0x4D};
    // The file size and the reserved field are both 0, and the reader must accept that.
    qv_test::put32(file, 0);
    qv_test::put32(file, 0);
    // 14 bytes of file header, 12 of core header and two table entries of 3 bytes put the row at
    // 32.
    qv_test::put32(file, 14 + 12 + 6);
    qv_test::put32(file, 12);
    qv_test::put16(file, 3);  // width
    qv_test::put16(file, 1);  // height
    qv_test::put16(file, 1);
    qv_test::put16(file, 1);  // bits
    // Entries are stored blue, green, red, so entry 0 reads back as red 3, green 2, blue 1.
    file.insert(file.end(), {0x01, 0x02, 0x03, 0xF1, 0xF2, 0xF3});  // entries 0 and 1
    // 0xA0 is 1010 0000; the leftmost bit is the first pixel, and the row is padded to four bytes.
    file.insert(file.end(), {0xA0, 0, 0, 0});                           // 1 0 1
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, file), QV_IMAGE_OK) << qv_getImageReadError();
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{0xF3, 0xF2, 0xF1, 255}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (Rgba{0x03, 0x02, 0x01, 255}));
    EXPECT_EQ(rgbaAt(image, 2, 0), (Rgba{0xF3, 0xF2, 0xF1, 255}));
}

TEST(Bmp, SuccessClearsTheReason)
{
    const ScratchDir scratch;
    qv_Image image;
    EXPECT_EQ(loadFromHeap(image, with16(validRGB(), 28, 2)), QV_IMAGE_BAD_FORMAT);
    EXPECT_NE(qv_getImageReadError(), "");
    // Without the reset on success, the reason of the refused file before would still be reported
    // here.
    EXPECT_EQ(loadFromHeap(image, validRGB()), QV_IMAGE_OK);
    EXPECT_EQ(qv_getImageReadError(), "");
    EXPECT_FALSE(image.loadBMP(scratch.file("missing.bmp")));
    EXPECT_EQ(qv_getImageReadError(), "cannot read the file");
}

}  // namespace
