/*
 * Checks that PNG colour types and bit depths are read into 8-bit RGBA, that transparency becomes
 * alpha, that bad input fails with its reason and leaves no old pixels, and that saved files read
 * back unchanged. A PngPlan describes the picture, makePNG turns it into bytes, and loadFromHeap
 * passes them to loadPNGData. The colour conversions are table-driven: two instantiations feed
 * ColourCase values to one parameterized test, which compares opposite corners. Damage is applied
 * to finished bytes at offsets that follow from the PNG layout, so changing a plan's size or the
 * chunks it writes can move what a test hits.
 */
#include "qvtoolkit/shape/image.h"

#include "tests/formats/image/image_builders.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace {

using qv_test::Bytes;
using qv_test::PngPlan;

using Rgba = std::array<int, 4>;

// Gathers a pixel into one value, so a single comparison covers the four channels and a failure
// prints them together.
Rgba rgbaAt(const qv_Image& image, int x, int y)
{
    return {image.getRed(x, y), image.getGreen(x, y), image.getBlue(x, y), image.getAlpha(x, y)};
}

bool loadFromHeap(qv_Image& image, const Bytes& bytes)
{
    const qv_test::HeapBlock block(bytes);
    return image.loadPNGData(block.data.get(), block.size);
}

// Rows hold bytes as PNG packs them, not one value per pixel: below 8 bits several pixels share a
// byte, the leftmost in the high bits, and at 16 bits the high byte comes first. Palette,
// transparency and interlacing are set by the caller afterwards.
PngPlan plan(int width, int height, int colorType, int bitDepth, std::vector<Bytes> rows)
{
    PngPlan s;
    s.width = width;
    s.height = height;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    s.rows = std::move(rows);
    return s;
}

// Looks at the whole storage, including what lies outside the visible picture. An image without
// storage gives n = 0 and passes without its pixel data being touched. Converting to size_t before
// multiplying keeps large sizes from overflowing int.
bool allZero(const qv_Image& image)
{
    const std::size_t n =
        std::size_t(image.getStorageWidth()) * std::size_t(image.getStorageHeight()) * 4;
    for (std::size_t i = 0; i < n; ++i)
        if (image.getPixelData()[i] != 0) return false;
    return true;
}

// One row of the conversion tables. The name labels the test, so it must be unique within its
// instantiation and made of letters and digits.
struct ColourCase {
    const char* name;
    PngPlan png;
    Rgba topLeft, bottomRight;  // pixels (0, 0) and (width - 1, height - 1)
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the structure.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
class PngColourTypes : public testing::TestWithParam<ColourCase> {};

TEST_P(PngColourTypes, ConvertToRgba)
{
    const ColourCase& c = GetParam();
    qv_Image image;
    ASSERT_TRUE(loadFromHeap(image, qv_test::makePNG(c.png)));
    ASSERT_EQ(image.getWidth(), c.png.width);
    ASSERT_EQ(image.getHeight(), c.png.height);
    // In a 1 x 1 picture both corners are the same pixel, so such a case lists the same colour
    // twice.
    EXPECT_EQ(rgbaAt(image, 0, 0), c.topLeft);
    EXPECT_EQ(rgbaAt(image, c.png.width - 1, c.png.height - 1), c.bottomRight);
}

// The last index is 2, so the bottom right corner takes the third entry, {70, 80, 90}. The
// truncation and failure tests use this picture too.
PngPlan palette8()
{
    PngPlan s = plan(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}, {1, 2}});
    s.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    return s;
}

// Adam7 interlacing works in tiles of 8 x 8; with 9 x 9 the last column and row fall into tiles
// that are only partly filled. Rows are given in normal order, and corner (8, 8) must come out as
// {80, 80, 7}.
PngPlan interlaced()
{
    std::vector<Bytes> rows;
    for (int y = 0; y < 9; ++y) {
        Bytes row;
        for (int x = 0; x < 9; ++x) row.insert(row.end(), {Bytes::value_type(x * 10),
                                                           Bytes::value_type(y * 10), 7});
        rows.push_back(row);
    }
    PngPlan s = plan(9, 9, PNG_COLOR_TYPE_RGB, 8, rows);
    s.interlaced = true;
    return s;
}

// In grey1, 0x7F begins with a 0 bit, so pixel 0 is black. Pixels 8 and 9 are the top two bits of
// 0x40, which are 0 and 1, so the last pixel is white; the other six bits are padding.
INSTANTIATE_TEST_SUITE_P(
    Table, PngColourTypes,
    testing::Values(
        ColourCase{"rgb8", plan(2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
                   {1, 2, 3, 255}, {10, 11, 12, 255}},
        ColourCase{"rgba8", plan(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 0}, {5, 6, 7, 128}}),
                   {1, 2, 3, 0}, {5, 6, 7, 128}},
        ColourCase{"grey8", plan(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{17, 200}}), {17, 17, 17, 255},
                   {200, 200, 200, 255}},
        // 10 pixels: the first and the last bit of the second byte are used.
        ColourCase{"grey1", plan(10, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x7F, 0x40}}), {0, 0, 0, 255},
                   {255, 255, 255, 255}},
        ColourCase{"palette8", palette8(), {10, 20, 30, 255}, {70, 80, 90, 255}},
        ColourCase{"interlacedRgb8", interlaced(), {0, 0, 7, 255}, {80, 80, 7, 255}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(Png, GreyOneBitReadsEveryBitFromTheTop)
{
    qv_Image image;
    ASSERT_TRUE(loadFromHeap(image, qv_test::makePNG(plan(10, 1, PNG_COLOR_TYPE_GRAY, 1,
                                                          {{0xA5, 0x80}}))));
    // 0xA5 is 10100101 and 0x80 starts with 10: together the ten values here. A reader that began
    // at the low bit would fail at pixel 8, since 0xA5 reads the same both ways.
    const int expected[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(image.getRed(x, 0), expected[x] * 255) << x;
}

// Index 0 is red and index 1 is green. The caller packs the row for the depth: the indices 0 and 1
// are 0x40 at 1 bit, 0x10 at 2 bits and 0x01 at 4 bits.
PngPlan palette(int bits, Bytes row)
{
    PngPlan s = plan(2, 1, PNG_COLOR_TYPE_PALETTE, bits, {std::move(row)});
    s.palette = {{255, 0, 0}, {0, 255, 0}};
    return s;
}

// The depths and colour types that were refused before: each is read into RGBA.
INSTANTIATE_TEST_SUITE_P(
    Expanded, PngColourTypes,
    testing::Values(
        ColourCase{"greyAlpha8", plan(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{1, 2, 3, 4}}), {1, 1, 1, 2},
                   {3, 3, 3, 4}},
        // 2 bits: 3 is 255, 1 is 85; 4 bits: 1 is 17, 2 is 34.
        ColourCase{"grey2", plan(2, 1, PNG_COLOR_TYPE_GRAY, 2, {{0xD0}}), {255, 255, 255, 255},
                   {85, 85, 85, 255}},
        ColourCase{"grey4", plan(2, 1, PNG_COLOR_TYPE_GRAY, 4, {{0x12}}), {17, 17, 17, 255},
                   {34, 34, 34, 255}},
        ColourCase{"palette1", palette(1, {0x40}), {255, 0, 0, 255}, {0, 255, 0, 255}},
        ColourCase{"palette2", palette(2, {0x10}), {255, 0, 0, 255}, {0, 255, 0, 255}},
        ColourCase{"palette4", palette(4, {0x01}), {255, 0, 0, 255}, {0, 255, 0, 255}},
        // 16 bits are scaled to 8 with rounding: v x 255 / 65535.
        ColourCase{"rgb16", plan(1, 2, PNG_COLOR_TYPE_RGB, 16, {{0x80, 0x7F, 0x80, 0x80, 0xFF, 0xFF},
                                                                {0x00, 0x80, 0x01, 0x01, 0xFE, 0xFF}}),
                   {128, 128, 255, 255}, {0, 1, 254, 255}},
        ColourCase{"greyAlpha16", plan(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0x12, 0x34, 0x00, 0x7F}}),
                   {18, 18, 18, 0}, {18, 18, 18, 0}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

// A palette index past the palette is drawn as libpng and viewers draw it: opaque black.
TEST(Png, PaletteIndexPastThePaletteIsOpaqueBlack)
{
    qv_Image image;
    // With two entries, index 1 is the last valid one and index 2 the first beyond.
    ASSERT_TRUE(loadFromHeap(image, qv_test::makePNG(palette(8, {1, 2})))) << qv_getImageReadError();
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (Rgba{0, 0, 0, 255}));
}

// Transparency: alpha entries for the first palette entries (the rest stay opaque), and
// a key colour for grey and RGB images, matched before 16 bits are scaled down.
TEST(Png, TransparencyChunkGivesAlpha)
{
    // 0x18 is 00 01 10 00: three 2-bit indices and two bits of padding.
    PngPlan indexed = plan(3, 1, PNG_COLOR_TYPE_PALETTE, 2, {{0x18}});  // indices 0, 1, 2
    indexed.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Two alpha values for three colours: the third entry has none and stays at 255.
    indexed.transparency = {0, 100};
    qv_Image image;
    ASSERT_TRUE(loadFromHeap(image, qv_test::makePNG(indexed))) << qv_getImageReadError();
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{10, 20, 30, 0}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (Rgba{40, 50, 60, 100}));
    EXPECT_EQ(rgbaAt(image, 2, 0), (Rgba{70, 80, 90, 255}));

    // 0x1234 is the key; 0x1235 scales to the same 8-bit grey but stays opaque.
    PngPlan grey = plan(2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0x12, 0x35}});
    // The grey key is the fifth value; an RGB key uses the second to fourth, as below. 0x1234 is
    // 4660, and 4660 * 255 / 65535 is about 18.1, so both pixels become 18. Comparing after
    // scaling would make both transparent.
    grey.transparentColour = {0, 0, 0, 0, 0x1234};
    ASSERT_TRUE(loadFromHeap(image, qv_test::makePNG(grey))) << qv_getImageReadError();
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{18, 18, 18, 0}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (Rgba{18, 18, 18, 255}));

    // The second pixel differs from the key only in blue, so a match on fewer than three channels
    // would show.
    PngPlan rgb = plan(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 1, 2, 4}});
    rgb.transparentColour = {0, 1, 2, 3, 0};
    ASSERT_TRUE(loadFromHeap(image, qv_test::makePNG(rgb))) << qv_getImageReadError();
    EXPECT_EQ(rgbaAt(image, 0, 0), (Rgba{1, 2, 3, 0}));
    EXPECT_EQ(rgbaAt(image, 1, 0), (Rgba{1, 2, 4, 255}));
}

// A 1-bit row is rounded up to whole bytes: 131073 pixels need 131073 / 8 + 1 = 16385 bytes, while
// 131072 fit exactly into 16384.
TEST(Png, RefusesSizesBeyondTheStorageRule)
{
    // 1-bit grey keeps the file small; 131073 is one pixel beyond the largest storage.
    const Bytes wide = qv_test::makePNG(plan(131073, 1, PNG_COLOR_TYPE_GRAY, 1,
                                             {Bytes(131073 / 8 + 1, 0)}));
    qv_Image image;
    EXPECT_FALSE(loadFromHeap(image, wide));
    EXPECT_EQ(image.getWidth(), 0);

    const Bytes widest = qv_test::makePNG(plan(131072, 1, PNG_COLOR_TYPE_GRAY, 1,
                                               {Bytes(131072 / 8, 0xFF)}));
    ASSERT_TRUE(loadFromHeap(image, widest));
    EXPECT_EQ(image.getStorageWidth(), 131072);
    // The rightmost pixel is the lowest bit of the last byte, so the full row must have been
    // expanded.
    EXPECT_EQ(image.getRed(131071, 0), 255);
}

TEST(Png, SizeTheDataCannotHoldIsRefusedWithoutAllocating)
{
    Bytes file = qv_test::makePNG(plan(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4}}));
    // The header now promises 100000 * 100000 * 4 = 40,000,000,000 bytes, while the data still
    // holds one pixel.
    qv_test::patchPNGSize(file, 100000, 100000);
    qv_Image image;
    EXPECT_FALSE(loadFromHeap(image, file));
    EXPECT_EQ(image.getWidth(), 0);
}

TEST(Png, WrongSignatureAndAbsentInput)
{
    const ScratchDir scratch;
    Bytes file = qv_test::makePNG(plan(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{5}}));
    // Replaces the P in the signature; the rest of the file stays valid.
    file[1] = 'Q';
    qv_Image image(2, 2);
    EXPECT_FALSE(loadFromHeap(image, file));
    EXPECT_EQ(image.getWidth(), 0);
    // The failure above emptied the image, so it needs pixels again for the next check to mean
    // anything.
    image.allocate(2, 2);
    EXPECT_FALSE(image.loadPNGData(nullptr, 10));
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_FALSE(image.loadPNG(scratch.file("missing.png")));
}

TEST(Png, FailuresTellTheirReason)
{
    Bytes file = qv_test::makePNG(palette8());
    // The signature takes bytes 0 to 7, the chunk length 8 to 11, its type 12 to 15, its data 16
    // to 28 and the checksum 29 to 32. Byte 30 thus lies in the stored checksum, and the header
    // fields keep their valid values.
    file[30] ^= 0x01;  // inside the header chunk: its checksum no longer matches
    qv_Image image;
    EXPECT_FALSE(loadFromHeap(image, file));
    EXPECT_EQ(qv_getImageReadError(), "PNG: IHDR: CRC error");
    const Bytes good = qv_test::makePNG(palette8());
    // The closing chunk is 12 bytes long, so the cut also takes 8 bytes from the chunk before it.
    EXPECT_FALSE(loadFromHeap(image, Bytes(good.begin(), good.end() - 20)));
    EXPECT_EQ(qv_getImageReadError(), "PNG: truncated data");
    // Shorter than the 8-byte signature, yet reported as the wrong kind of file and not as
    // truncated.
    EXPECT_FALSE(loadFromHeap(image, Bytes{'G', 'I', 'F', '8'}));
    EXPECT_EQ(qv_getImageReadError(), "not a PNG file");
    EXPECT_TRUE(loadFromHeap(image, good));
    // A successful read clears the reason that the previous failure left.
    EXPECT_EQ(qv_getImageReadError(), "");
}

TEST(Png, CorruptDataFailsWithZeroPixels)
{
    Bytes file = qv_test::makePNG(interlaced());
    // Damage the compressed data inside the first data chunk, after its checksum was computed.
    const std::string text(file.begin(), file.end());
    const std::size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The type name covers idat to idat + 3 and the two-byte zlib header follows, so idat + 6 is
    // the first byte of the compressed stream.
    file[idat + 6] ^= 0xFF;
    qv_Image image(2, 2);
    image.fill(1, 1, 1, 1);
    EXPECT_FALSE(loadFromHeap(image, file));
    // Either an empty image or zeroed storage satisfies this; what may not remain are the ones
    // filled in before, or a partly decoded picture.
    EXPECT_TRUE(allZero(image));
}

TEST(Png, TruncatedBlocksFailWithoutReadingPastTheEnd)
{
    const Bytes file = qv_test::makePNG(palette8());
    // Starts at length 0 and stops one byte short of the full file, which is loaded separately
    // after the loop.
    for (std::size_t n = 0; n < file.size(); ++n) {
        qv_Image image;
        const Bytes prefix(file.begin(), file.begin() + std::ptrdiff_t(n));
        ASSERT_FALSE(loadFromHeap(image, prefix)) << "length " << n;
        ASSERT_TRUE(allZero(image));
    }
    qv_Image image;
    EXPECT_TRUE(loadFromHeap(image, file));
}

TEST(Png, WritesRgbAndRgba)
{
    const ScratchDir scratch;
    qv_Image image(3, 2);
    image.putPixel(0, 0, 1, 2, 3, 4);
    // Colour under alpha 0 must be kept, not cleared: both readings below expect 250, 251, 252.
    image.putPixel(2, 1, 250, 251, 252, 0);
    for (bool withAlpha : {false, true}) {
        const std::string path = scratch.file(withAlpha ? "rgba.png" : "rgb.png");
        ASSERT_TRUE(image.savePNG(path, withAlpha));
        const Bytes file = qv_test::readBytes(path);
        // Guards the two fixed offsets below. Width and height take bytes 16 to 23 in the header,
        // so depth and colour type follow at 24 and 25.
        ASSERT_GT(file.size(), 26u);
        EXPECT_EQ(file[24], 8);                      // bit depth
        EXPECT_EQ(file[25], withAlpha ? 6 : 2);      // colour type
        qv_Image back;
        ASSERT_TRUE(back.loadPNG(path));
        EXPECT_EQ(back.getWidth(), 3);
        // Without alpha in the file, the reader supplies 255 in place of the 4 and the 0 that were
        // set.
        EXPECT_EQ(rgbaAt(back, 0, 0), (Rgba{1, 2, 3, withAlpha ? 4 : 255}));
        EXPECT_EQ(rgbaAt(back, 2, 1), (Rgba{250, 251, 252, withAlpha ? 0 : 255}));
    }
}

TEST(Png, SaveFailsForEmptyImageOrUnwritablePath)
{
    const ScratchDir scratch;
    qv_Image empty;
    const std::string path = scratch.file("never.png");
    EXPECT_FALSE(empty.savePNG(path, false));
    // The refused save must leave no content at the path.
    EXPECT_TRUE(qv_test::readBytes(path).empty());
    qv_Image image(2, 2);
    EXPECT_FALSE(image.savePNG(scratch.file("no/such/dir/x.png"), true));
}

}  // namespace
