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

std::array<int, 4> rgbaAt(const qv_Image& image, int x, int y)
{
    return {image.getRed(x, y), image.getGreen(x, y), image.getBlue(x, y), image.getAlpha(x, y)};
}

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

int loadFromHeap(qv_Image& image, const Bytes& bytes)
{
    const qv_test::HeapBlock block(bytes);
    return image.loadBMPData(block.data.get(), block.size);
}

const std::vector<std::uint32_t> kPalette16 = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x112233, 0x445566, 0x778899, 0xAABBCC,
    0xDDEEFF, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203, 0xFFFFFF};

std::uint32_t tableColour(std::uint32_t index) { return kPalette16[index % 16]; }

struct DepthCase {
    int bits;
    int width;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.bits << " bits, width " << c.width; }
class BmpDepths : public testing::TestWithParam<DepthCase> {};

// Every depth at widths that leave a partial last byte and row padding.
TEST_P(BmpDepths, DecodesEveryPixel)
{
    const DepthCase c = GetParam();
    const int height = 3;
    const std::uint32_t levels = c.bits <= 8 ? (1u << c.bits) : 0;
    auto value = [&](int x, int y) -> std::uint32_t {
        if (c.bits <= 8) return std::uint32_t(x * 7 + y * 3) % levels;
        const std::uint32_t rgb = std::uint32_t(x * 40) << 16 | std::uint32_t(y * 70) << 8 | 0x5Au;
        return c.bits == 32 ? rgb | std::uint32_t(x * 20) << 24 : rgb;
    };
    std::vector<std::uint32_t> palette;
    if (c.bits <= 8)
        for (std::uint32_t i = 0; i < levels; ++i) palette.push_back(tableColour(i));
    const Bytes file = qv_test::makeBMP(c.bits, c.width, height, palette, value, 0xEE);

    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, file), QV_IMAGE_OK);
    ASSERT_EQ(image.getWidth(), c.width);
    ASSERT_EQ(image.getHeight(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t v = value(x, y);
            const std::uint32_t rgb = c.bits <= 8 ? tableColour(v) : v & 0xFFFFFF;
            const int alpha = c.bits == 32 ? 255 - int(v >> 24) : 255;
            EXPECT_EQ(rgbaAt(image, x, y),
                      (std::array<int, 4>{int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF),
                                          alpha}))
                << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BmpDepths,
                         testing::Values(DepthCase{1, 13}, DepthCase{4, 5}, DepthCase{8, 6},
                                         DepthCase{24, 3}, DepthCase{24, 4}, DepthCase{32, 3}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return std::to_string(info.param.bits) + "bits_width" +
                                    std::to_string(info.param.width);
                         });

TEST(Bmp, ThirtyTwoBitFourthByteIsInvertedAlpha)
{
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
    image.putPixel(0, 0, 1, 2, 3, 4);    // top left
    image.putPixel(2, 1, 10, 20, 30, 0);  // bottom right
    const std::string path = scratch.file("rgb.bmp");
    ASSERT_TRUE(image.saveBMP(path, false));
    const Bytes file = qv_test::readBytes(path);

    ASSERT_EQ(file.size(), 54u + 12u * 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 78u);
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 3u);
    EXPECT_EQ(le32(file, 22), 2u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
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
    image.putPixel(0, 1, 8, 9, 10, 200);
    const std::string path = scratch.file("rgba.bmp");
    ASSERT_TRUE(image.saveBMP(path, true));
    const Bytes file = qv_test::readBytes(path);
    ASSERT_EQ(file.size(), 54u + 4u * 2u);
    EXPECT_EQ(file[28], 32);
    EXPECT_EQ(file[54 + 3], 255 - 200);  // bottom row first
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
    EXPECT_FALSE(empty.saveBMP(scratch.file("empty.bmp"), false));
    qv_Image image(2, 2);
    EXPECT_FALSE(image.saveBMP(scratch.file("no/such/dir/x.bmp"), false));
}

TEST(Bmp, AbsentInputsGiveAnEmptyImage)
{
    const ScratchDir scratch;
    qv_Image image(4, 4);
    EXPECT_EQ(image.loadBMPData(nullptr, 100), QV_IMAGE_OK);
    EXPECT_EQ(image.getWidth(), 0);
    image.allocate(4, 4);
    EXPECT_TRUE(image.loadBMP(""));
    EXPECT_EQ(image.getWidth(), 0);
    image.allocate(4, 4);
    EXPECT_FALSE(image.loadBMP(scratch.file("missing.bmp")));
    EXPECT_EQ(image.getWidth(), 0);
}

Bytes validRGB() { return qv_test::makeBMP(24, 2, 2, {}, [](int, int) { return 0x123456u; }); }

Bytes with16(Bytes b, std::size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
    return b;
}

Bytes with32(Bytes b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    return b;
}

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
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(rgbaAt(image, x, y), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_NE(image.getRed(0, 0), 1);
}

Bytes indexPastTable()
{
    // 8-bit file whose table holds 2 entries while a pixel uses entry 5.
    return qv_test::makeBMP(8, 2, 1, {0x111111, 0x222222},
                            [](int x, int) { return x == 0 ? 1u : 5u; });
}

INSTANTIATE_TEST_SUITE_P(
    Table, BmpRejects,
    testing::Values(
        RejectCase{"wrongSignature", [] { Bytes b = validRGB(); b[1] = 'X'; return b; }()},
        RejectCase{"sixteenBits", with16(validRGB(), 28, 16)},
        RejectCase{"zeroBits", with16(validRGB(), 28, 0)},
        RejectCase{"widthTooLarge", with32(validRGB(), 18, 131073)},
        RejectCase{"heightTooLarge", with32(validRGB(), 22, 131073)},
        RejectCase{"negativeHeight", with32(validRGB(), 22, 0xFFFFFFFEu)},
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

TEST(Bmp, ZeroSizeIsAnEmptyImage)
{
    qv_Image image(3, 3);
    EXPECT_EQ(loadFromHeap(image, with32(validRGB(), 18, 0)), QV_IMAGE_OK);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getStorageWidth(), 0);
}

// The pixel rows start after the headers above 8 bits, whatever the data offset says.
TEST(Bmp, DataOffsetOnlyPlacesIndexedRows)
{
    qv_Image image;
    ASSERT_EQ(loadFromHeap(image, with32(validRGB(), 10, 4000)), QV_IMAGE_OK);
    EXPECT_EQ(rgbaAt(image, 1, 1), (std::array<int, 4>{0x12, 0x34, 0x56, 255}));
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
        for (std::size_t n = 0; n < file.size(); ++n) {
            qv_Image image;
            const Bytes prefix(file.begin(), file.begin() + std::ptrdiff_t(n));
            ASSERT_EQ(loadFromHeap(image, prefix), QV_IMAGE_BAD_FORMAT) << "length " << n;
            ASSERT_EQ(image.getWidth(), 0);
        }
        qv_Image image;
        EXPECT_EQ(loadFromHeap(image, file), QV_IMAGE_OK);
    }
}

}  // namespace
