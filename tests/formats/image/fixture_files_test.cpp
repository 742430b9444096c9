// Files written by other programs (and by hand for the kinds they do not write), each
// compared pixel by pixel with an independent decoder's output, kept in expected.txt
// beside them (see make_fixtures.py there).
#include "qvtoolkit/shape/image.h"

#include "tests/formats/image/image_builders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends in a slash because file names are appended directly. QV_FIXTURE_DIR has to be defined by
// the build.
const std::string kDir = std::string(QV_FIXTURE_DIR) + "/image/";

// The pixel (x, y) is at y * width + x.
struct Reference {
    std::string name;
    int width = 0;
    int height = 0;
    std::string decoder;
    std::vector<unsigned long> rgba;  // rows top-down, 0xRRGGBBAA
};

void PrintTo(const Reference& r, std::ostream* os) { *os << r.name; }

// Each entry is a line with name, size and decoder, followed by one line of hexadecimal pixels per
// row. A list that cannot be opened gives an empty result, not an error.
std::vector<Reference> readReferences()
{
    std::vector<Reference> out;
    std::ifstream in(kDir + "expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        Reference r;
        std::istringstream head(line);
        head >> r.name >> r.width >> r.height >> r.decoder;
        // The row count is tested before getline, so the head line of the next entry is not
        // swallowed.
        for (int y = 0; y < r.height && std::getline(in, line); ++y) {
            std::istringstream row(line);
            std::string value;
            while (row >> value) r.rgba.push_back(std::stoul(value, nullptr, 16));
        }
        out.push_back(r);
    }
    return out;
}

// The length is compared first, as the subtraction would wrap around for a string shorter than the
// ending.
bool endsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class ReferenceFiles : public testing::TestWithParam<Reference> {};

TEST_P(ReferenceFiles, DecodeAsTheReferenceDecoderDoes)
{
    const Reference& r = GetParam();
    // Catches a list with missing or extra values before they are used as an index below.
    ASSERT_EQ(r.rgba.size(), std::size_t(r.width) * std::size_t(r.height));
    const std::string path = kDir + r.name;
    const bool bmp = endsWith(r.name, ".bmp");
    const bool jpeg = endsWith(r.name, ".jpg");
    const qv_test::Bytes bytes = qv_test::readBytes(path);
    // The type is recognised from the bytes alone, without the name. A name that ends in neither
    // .bmp nor .jpg is expected to be a PNG.
    EXPECT_EQ(qv_imageFileTypeOf(bytes.data(), bytes.size()),
              bmp ? QV_IMAGE_FILE_BMP : jpeg ? QV_IMAGE_FILE_JPEG : QV_IMAGE_FILE_PNG);

    qv_Image image;
    ASSERT_TRUE(bmp ? image.loadBMP(path) : jpeg ? image.loadJPEG(path) : image.loadPNG(path))
        << qv_getImageReadError();
    EXPECT_EQ(qv_getImageReadError(), "");
    ASSERT_EQ(image.getWidth(), r.width);
    ASSERT_EQ(image.getHeight(), r.height);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const unsigned long v = r.rgba[std::size_t(y) * r.width + x];
            // Packs the channels in the order of the list. The casts precede the shifts, since a
            // red of 128 or more shifted by 24 would not fit an int.
            const unsigned long got = (unsigned long)image.getRed(x, y) << 24 |
                                      (unsigned long)image.getGreen(x, y) << 16 |
                                      (unsigned long)image.getBlue(x, y) << 8 |
                                      (unsigned long)image.getAlpha(x, y);
            // Stops at the first difference, so a badly decoded file does not print a message for
            // each pixel.
            ASSERT_EQ(got, v) << "pixel " << x << ", " << y << " (reference: " << r.decoder << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Image, ReferenceFiles, testing::ValuesIn(readReferences()),
                         [](const testing::TestParamInfo<Reference>& info) {
                             // Test names allow no dots or hyphens, so a-b.bmp becomes a_b_bmp.
                             // Two files whose names differ only in such characters would clash.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The list itself must be there: an empty list would make the table above pass unseen.
TEST(ReferenceFiles, ListNamesFilesOfEveryKind)
{
    int bmp = 0;
    int png = 0;
    int jpeg = 0;
    // Whatever is neither .bmp nor .png is counted as JPEG.
    for (const Reference& r : readReferences())
        (endsWith(r.name, ".bmp") ? bmp : endsWith(r.name, ".png") ? png : jpeg) += 1;
    EXPECT_GT(bmp, 0);
    EXPECT_GT(png, 0);
    EXPECT_GT(jpeg, 0);
}

}  // namespace
