#ifndef QV_TESTS_IMAGE_BUILDERS_H
#define QV_TESTS_IMAGE_BUILDERS_H

// Builds small BMP, PNG and JPEG files in memory for the image tests and the fuzz seeds.
// PNG and JPEG go through the system libraries, independently of the readers under test.

#include <png.h>
#include <zlib.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qv_test {

using Bytes = std::vector<unsigned char>;

inline void put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void put16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// A BMP with the 40-byte header. value(x, y) is the palette index for 1, 4 and 8 bits,
// 0xRRGGBB for 24 bits and 0xTTRRGGBB for 32 bits (T the fourth byte); y counts from the
// top of the picture. padByte fills the row padding. palette entries are 0xRRGGBB.
inline Bytes makeBMP(int bits, int width, int height, const std::vector<std::uint32_t>& palette,
                     const std::function<std::uint32_t(int, int)>& value,
                     unsigned char padByte = 0)
{
    const std::size_t rowSize = (std::size_t(bits) * width + 31) / 32 * 4;
    const std::uint32_t offset = 54 + 4 * std::uint32_t(palette.size());
    Bytes out{0x42, 0x4D};
    put32(out, offset + std::uint32_t(rowSize * height));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, unsigned(bits));
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (std::uint32_t c : palette) {
        out.push_back(static_cast<unsigned char>(c));
        out.push_back(static_cast<unsigned char>(c >> 8));
        out.push_back(static_cast<unsigned char>(c >> 16));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(rowSize, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bits) {
            case 1: row[x / 8] |= static_cast<unsigned char>((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<unsigned char>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<unsigned char>(v); break;
            default:
                for (int c = 0; c < bits / 8; ++c)
                    row[std::size_t(x) * (bits / 8) + c] = static_cast<unsigned char>(v >> (8 * c));
            }
        }
        const std::size_t used = (std::size_t(bits) * width + 7) / 8;
        for (std::size_t i = used; i < rowSize; ++i) row[i] = padByte;
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A BMP from its parts: a 40-byte (or longer, zero-extended) information header with the
// given compression, then extra (masks), the colour table (0xRRGGBB entries) and the pixel
// data as given. height < 0 marks top-down rows.
inline Bytes makeBMPParts(int headerSize, int bits, int width, int height,
                          std::uint32_t compression, const Bytes& extra,
                          const std::vector<std::uint32_t>& palette, const Bytes& pixelData)
{
    const std::uint32_t offset =
        14 + std::uint32_t(headerSize) + std::uint32_t(extra.size()) + 4 * std::uint32_t(palette.size());
    Bytes out{0x42, 0x4D};
    put32(out, offset + std::uint32_t(pixelData.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, std::uint32_t(headerSize));
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, unsigned(bits));
    put32(out, compression);
    for (int i = 0; i < 5; ++i) put32(out, 0);
    out.resize(14 + std::size_t(headerSize), 0);
    out.insert(out.end(), extra.begin(), extra.end());
    for (std::uint32_t c : palette) {
        out.push_back(static_cast<unsigned char>(c));
        out.push_back(static_cast<unsigned char>(c >> 8));
        out.push_back(static_cast<unsigned char>(c >> 16));
        out.push_back(0);
    }
    out.insert(out.end(), pixelData.begin(), pixelData.end());
    return out;
}

// Four 32-bit little-endian values, as masks are stored.
inline Bytes masks(std::initializer_list<std::uint32_t> values)
{
    Bytes out;
    for (std::uint32_t v : values) put32(out, v);
    return out;
}

struct PngPlan {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<Bytes> rows;  // raw rows top-down, exactly as the PNG stores them
    Bytes transparency;       // palette alpha entries (a tRNS chunk when not empty)
    std::vector<png_uint_16> transparentColour;  // index, red, green, blue, grey of the key
};

inline void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes makePNG(const PngPlan& plan)
{
    Bytes out;
    std::vector<png_bytep> rows;  // before the setjmp: nothing with a destructor comes after it
    for (const Bytes& row : plan.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(plan.width), png_uint_32(plan.height), plan.bitDepth,
                 plan.colorType, plan.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plan.palette.empty())
        png_set_PLTE(png, info, plan.palette.data(), int(plan.palette.size()));
    png_color_16 key{};
    if (plan.transparentColour.size() == 5) {
        key.index = png_byte(plan.transparentColour[0]);
        key.red = plan.transparentColour[1];
        key.green = plan.transparentColour[2];
        key.blue = plan.transparentColour[3];
        key.gray = plan.transparentColour[4];
    }
    if (!plan.transparency.empty() || plan.transparentColour.size() == 5)
        png_set_tRNS(png, info, plan.transparency.empty() ? nullptr : plan.transparency.data(),
                     int(plan.transparency.size()), plan.transparentColour.size() == 5 ? &key : nullptr);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Rewrites the size in the header chunk of a PNG (and its checksum).
inline void patchPNGSize(Bytes& png, std::uint32_t width, std::uint32_t height)
{
    auto be = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    be(16, width);
    be(20, height);
    be(29, std::uint32_t(crc32(0, png.data() + 12, 17)));
}

struct JpegPlan {
    int width = 8;
    int height = 8;
    int components = 3;  // 1 for greyscale
    bool progressive = false;
    bool arithmetic = false;
    int quality = 90;
    std::function<std::array<unsigned char, 3>(int, int)> pixel;  // (x, y) from the top
};

inline Bytes makeJPEG(const JpegPlan& plan)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(plan.width);
    cinfo.image_height = JDIMENSION(plan.height);
    cinfo.input_components = plan.components;
    cinfo.in_color_space = plan.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, plan.quality, TRUE);
    if (plan.progressive) jpeg_simple_progression(&cinfo);
    if (plan.arithmetic) cinfo.arith_code = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(std::size_t(plan.width) * plan.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < plan.width; ++x) {
            const auto p = plan.pixel(x, y);
            for (int c = 0; c < plan.components; ++c) row[std::size_t(x) * plan.components + c] = p[c];
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// An exact-size heap copy (never null, even when empty), so that a read past the block is
// caught by the sanitizers.
struct HeapBlock {
    explicit HeapBlock(const Bytes& bytes)
        : data(new unsigned char[bytes.size()]), size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    std::unique_ptr<unsigned char[]> data;
    std::size_t size;
};

inline bool writeBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline Bytes readBytes(const std::string& path)
{
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    return out;
}

}  // namespace qv_test

#endif
