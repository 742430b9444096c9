// BMP files: uncompressed bottom-up images with the 40-byte information header.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kHeaders = kFileHeader + kInfoHeader;

std::uint32_t u32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::int32_t s32(const unsigned char* p) { return static_cast<std::int32_t>(u32(p)); }

unsigned u16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Index of pixel x in a row of 1, 4 or 8 bits per pixel.
unsigned paletteIndex(const unsigned char* row, int x, unsigned bits)
{
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4: return (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0Fu;
    default: return row[x];
    }
}

}  // namespace

bool qv_Image::loadBMP(const std::string& fileName)
{
    clear();
    if (fileName.empty()) return true;
    qv_FileBytes bytes;
    if (!bytes.load(fileName)) return false;
    return readBMP(bytes.data(), bytes.size()) == QV_IMAGE_OK;
}

int qv_Image::loadBMPData(const unsigned char* data, std::size_t size)
{
    clear();
    if (!data) return QV_IMAGE_OK;
    return readBMP(data, size);
}

int qv_Image::readBMP(const unsigned char* data, std::size_t size)
{
    if (size < 2 || data[0] != 0x42 || data[1] != 0x4D) return QV_IMAGE_BAD_FORMAT;
    if (size < kHeaders) return QV_IMAGE_BAD_FORMAT;
    const std::uint32_t dataOffset = u32(data + 10);
    const std::int32_t w = s32(data + 18);
    const std::int32_t h = s32(data + 22);
    const unsigned bits = u16(data + 28);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return QV_IMAGE_BAD_FORMAT;
    // Negative sizes (top-down rows) are not supported; too large ones cannot be stored.
    if (w < 0 || h < 0 || w > maxDimension || h > maxDimension) return QV_IMAGE_BAD_FORMAT;

    // Colour table: the bytes between the headers and the pixel rows.
    const unsigned char* table = data + kHeaders;
    std::size_t tableEntries = 0;
    std::size_t pos = kHeaders;
    if (bits <= 8) {
        if (dataOffset < kHeaders || dataOffset - kHeaders > size - kHeaders)
            return QV_IMAGE_BAD_FORMAT;
        tableEntries = (dataOffset - kHeaders) / 4;
        pos = dataOffset;
    }
    if (w == 0 || h == 0) return QV_IMAGE_OK;

    const std::size_t rowSize = (std::size_t(bits) * std::size_t(w) + 31) / 32 * 4;
    if (std::size_t(h) > (size - pos) / rowSize) return QV_IMAGE_BAD_FORMAT;

    allocate(w, h, true);
    if (width != w || height != h) return QV_IMAGE_NO_MEMORY;

    // File rows run from the bottom picture row up.
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        const unsigned char* row = data + pos + std::size_t(fileRow) * rowSize;
        const int y = h - 1 - fileRow;
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[offsetOf(x, y)];
            if (bits <= 8) {
                const unsigned index = paletteIndex(row, x, bits);
                if (index >= tableEntries) {
                    clear();
                    return QV_IMAGE_BAD_FORMAT;
                }
                const unsigned char* entry = table + 4 * std::size_t(index);
                p[0] = entry[2];
                p[1] = entry[1];
                p[2] = entry[0];
                p[3] = 255;
            } else {
                const unsigned char* src = row + std::size_t(x) * (bits / 8);
                p[0] = src[2];
                p[1] = src[1];
                p[2] = src[0];
                p[3] = bits == 32 ? static_cast<unsigned char>(255 - src[3]) : 255;
            }
        }
    }
    return QV_IMAGE_OK;
}

bool qv_Image::saveBMP(const std::string& fileName, bool withAlpha) const
{
    if (width <= 0 || height <= 0) return false;
    const std::size_t n = withAlpha ? 4 : 3;
    const std::size_t rowSize = (n * std::size_t(width) + 3) / 4 * 4;
    const std::size_t fileSize = kHeaders + rowSize * std::size_t(height);
    if (fileSize > 0xFFFFFFFFu) return false;  // the header cannot state the size

    std::vector<unsigned char> out;
    try {
        out.reserve(fileSize);
        out.push_back(0x42);
        out.push_back(0x4D);
        put32(out, static_cast<std::uint32_t>(fileSize));
        put16(out, 0);
        put16(out, 0);
        put32(out, kHeaders);
        put32(out, kInfoHeader);
        put32(out, static_cast<std::uint32_t>(width));
        put32(out, static_cast<std::uint32_t>(height));
        put16(out, 1);
        put16(out, static_cast<unsigned>(8 * n));
        for (int i = 0; i < 6; ++i) put32(out, 0);
        for (int y = height - 1; y >= 0; --y) {
            const std::size_t start = out.size();
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &pixels[offsetOf(x, y)];
                out.push_back(p[2]);
                out.push_back(p[1]);
                out.push_back(p[0]);
                if (withAlpha) out.push_back(static_cast<unsigned char>(255 - p[3]));
            }
            out.resize(start + rowSize, 0);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
