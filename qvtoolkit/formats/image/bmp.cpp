// BMP files. Read: the 12-byte core header and the 40-byte information header with its
// longer versions (52, 56, 64, 108, 124 bytes and beyond); uncompressed rows of 1, 4, 8,
// 16, 24 and 32 bits, RLE8, RLE4 and colour masks (16 and 32 bits); rows bottom-up or
// top-down. Written: uncompressed 24 or 32 bits with the 40-byte header.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kCoreHeader = 12;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kOs2Header = 64;  // its compression numbers 3 and 4 mean other things
constexpr std::size_t kHeaders = kFileHeader + kInfoHeader;

enum Compression : std::uint32_t { RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3, ALPHABITFIELDS = 6 };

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

// One channel of a colour-masked pixel: the bits under the mask, scaled to 0 ... 255 with
// rounding (a 5-bit 31 and an 8-bit 255 are both full).
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint64_t max = 0;  // largest value under the mask

    // False for a mask whose bits are not one run.
    bool set(std::uint32_t m)
    {
        mask = m;
        shift = 0;
        max = 0;
        if (m == 0) return true;
        while (!(m & 1u)) {
            m >>= 1;
            ++shift;
        }
        max = m;
        return (m & (m + 1)) == 0;
    }
    unsigned char from(std::uint32_t pixel) const
    {
        if (max == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<unsigned char>((v * 255 + max / 2) / max);
    }
};

// What the headers say, checked against the block's size.
struct BmpLayout {
    long long width = 0;
    long long height = 0;  // positive; topDown tells the row order
    bool topDown = false;
    unsigned bits = 0;
    std::uint32_t compression = RGB;
    std::size_t tableStart = 0;  // colour table (or, at 40 bytes, the masks that precede it)
    std::size_t entrySize = 4;   // 3 in core-header files
    std::size_t pixelStart = 0;
    bool masked = false;  // 16 and 32 bits: channels through masks
    Channel red, green, blue, alpha;
    bool invertedFourthByte = false;  // 32 bits without an alpha mask: alpha = 255 - byte 3
};

std::string describe(const char* text, unsigned long value) { return text + std::to_string(value); }

// Reads and checks the headers. An empty string means the layout is usable.
std::string readLayout(const unsigned char* data, std::size_t size, BmpLayout& b)
{
    if (size < 2 || data[0] != 0x42 || data[1] != 0x4D) return "not a BMP file";
    if (size < kFileHeader + 4) return "truncated BMP header";
    const std::uint32_t dataOffset = u32(data + 10);
    const std::uint32_t headerSize = u32(data + 14);
    if (headerSize != kCoreHeader && headerSize < kInfoHeader)
        return describe("unsupported BMP header size ", headerSize);
    if (headerSize > size - kFileHeader) return "truncated BMP header";
    // Files written before the header size was read all had 40 bytes of header at least.
    if (size < kHeaders && headerSize != kCoreHeader) return "truncated BMP header";

    std::size_t masksInHeader = 0;  // how many of red, green, blue, alpha the header holds
    std::size_t masksAfter = 0;     // masks between a 40-byte header and the colour table
    if (headerSize == kCoreHeader) {
        b.width = u16(data + 18);
        b.height = u16(data + 20);
        b.bits = u16(data + 24);
        b.entrySize = 3;
        if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 24)
            return describe("unsupported BMP bit depth ", b.bits);
    } else {
        b.width = s32(data + 18);
        const std::int32_t h = s32(data + 22);
        b.topDown = h < 0;
        b.height = b.topDown ? -static_cast<long long>(h) : h;
        b.bits = u16(data + 28);
        b.compression = u32(data + 30);
        if (headerSize >= 52) masksInHeader = headerSize >= 56 ? 4 : 3;
        const bool os2 = headerSize == kOs2Header;
        switch (b.compression) {
        case RGB:
            if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 16 && b.bits != 24 &&
                b.bits != 32)
                return describe("unsupported BMP bit depth ", b.bits);
            break;
        case RLE8:
        case RLE4:
            if (b.bits != (b.compression == RLE8 ? 8u : 4u))
                return describe("BMP run-length data of bit depth ", b.bits);
            if (b.topDown) return "top-down BMP with run-length data";
            break;
        case BITFIELDS:
        case ALPHABITFIELDS:
            if (os2) return describe("unsupported BMP compression ", b.compression);
            if (b.bits != 16 && b.bits != 32)
                return describe("BMP colour masks at bit depth ", b.bits);
            if (headerSize == kInfoHeader) masksAfter = b.compression == BITFIELDS ? 3 : 4;
            break;
        default:
            return describe("unsupported BMP compression ", b.compression);
        }
    }
    if (b.width < 0) return "negative BMP width";
    if (b.width > qv_Image::maxDimension || b.height > qv_Image::maxDimension)
        return "BMP size out of range";

    b.tableStart = kFileHeader + headerSize;
    if (4 * masksAfter > size - b.tableStart) return "truncated BMP colour masks";
    const std::size_t afterHeaders = b.tableStart + 4 * masksAfter;

    if (b.bits <= 8) {
        // The colour table fills the bytes between the headers and the pixel data.
        if (dataOffset < afterHeaders || dataOffset > size) return "BMP data offset outside the file";
        b.pixelStart = dataOffset;
    } else {
        // Above 8 bits there is no table to size; an offset that cannot be right (into the
        // headers, as some writers leave it 0, or past the end) means the rows follow them.
        b.pixelStart = dataOffset < afterHeaders || dataOffset > size ? afterHeaders : dataOffset;
    }

    if (b.bits == 16 || b.bits == 32) {
        std::uint32_t m[4] = {0, 0, 0, 0};
        const std::size_t count = masksAfter ? masksAfter : masksInHeader;
        const unsigned char* at = data + (masksAfter ? b.tableStart : kFileHeader + kInfoHeader);
        for (std::size_t i = 0; i < count; ++i) m[i] = u32(at + 4 * i);
        const bool fromHeader = b.compression == BITFIELDS || b.compression == ALPHABITFIELDS;
        if (!fromHeader) {
            // Uncompressed: the fixed layouts. The masks a longer header carries are not in
            // force (writers fill them in for every file), the alpha mask included.
            m[0] = b.bits == 16 ? 0x7C00u : 0xFF0000u;
            m[1] = b.bits == 16 ? 0x03E0u : 0x00FF00u;
            m[2] = b.bits == 16 ? 0x001Fu : 0x0000FFu;
            m[3] = 0;
        }
        if (b.bits == 16)
            for (std::uint32_t& mask : m)
                if (mask > 0xFFFFu) return "BMP colour mask wider than the pixel";
        if (!b.red.set(m[0]) || !b.green.set(m[1]) || !b.blue.set(m[2]) || !b.alpha.set(m[3]))
            return "BMP colour mask not contiguous";
        b.masked = true;
        // Without an alpha mask a 32-bit file keeps its old meaning: the fourth byte, when
        // no colour uses it, is 255 - alpha.
        b.invertedFourthByte =
            b.bits == 32 && m[3] == 0 && ((m[0] | m[1] | m[2]) & 0xFF000000u) == 0;
    }
    return std::string();
}

}  // namespace

bool qv_Image::loadBMP(const std::string& fileName)
{
    clear();
    if (fileName.empty()) return readResult(QV_IMAGE_OK, "") == QV_IMAGE_OK;
    qv_FileBytes bytes;
    if (!bytes.load(fileName))
        return readResult(QV_IMAGE_CANNOT_OPEN, "cannot read the file") == QV_IMAGE_OK;
    return readBMP(bytes.data(), bytes.size()) == QV_IMAGE_OK;
}

int qv_Image::loadBMPData(const unsigned char* data, std::size_t size)
{
    clear();
    if (!data) return readResult(QV_IMAGE_OK, "");
    return readBMP(data, size);
}

namespace {

// Writes the colour-table entry of index into p; false when the table has no such entry.
bool tableColour(const unsigned char* table, std::size_t entries, std::size_t entrySize,
                 unsigned index, unsigned char* p)
{
    if (index >= entries) return false;
    const unsigned char* entry = table + entrySize * index;
    p[0] = entry[2];
    p[1] = entry[1];
    p[2] = entry[0];
    p[3] = 255;
    return true;
}

const char* const kIndexPastTable = "BMP colour index past the colour table";

}  // namespace

int qv_Image::readBMP(const unsigned char* data, std::size_t size)
{
    BmpLayout b;
    const std::string problem = readLayout(data, size, b);
    if (!problem.empty()) return readResult(QV_IMAGE_BAD_FORMAT, problem);
    if (b.width == 0 || b.height == 0) return readResult(QV_IMAGE_OK, "");

    const unsigned char* table = data + b.tableStart;
    const std::size_t entries = b.bits <= 8 ? (b.pixelStart - b.tableStart) / b.entrySize : 0;
    const int w = int(b.width);
    const int h = int(b.height);

    if (b.compression == RLE8 || b.compression == RLE4) {
        const int status = allocateForReading(w, h);
        if (status != QV_IMAGE_OK) return status;
        // Pixels the runs never reach stay transparent black.
        const bool four = b.compression == RLE4;
        std::size_t pos = b.pixelStart;
        long long x = 0;
        long long fileRow = 0;  // from the bottom
        auto put = [&](unsigned index) {
            if (x < w && fileRow < h &&
                !tableColour(table, entries, b.entrySize, index,
                             &pixels[offsetOf(int(x), int(h - 1 - fileRow))]))
                return false;
            ++x;
            return true;
        };
        auto fail = [&](const char* reason) {
            clear();
            return readResult(QV_IMAGE_BAD_FORMAT, reason);
        };
        while (fileRow < h) {
            if (size - pos < 2) return fail("truncated BMP run-length data");
            const unsigned count = data[pos];
            const unsigned value = data[pos + 1];
            pos += 2;
            if (count > 0) {
                // A run; past the row's end its pixels are dropped.
                const unsigned n = x < w ? unsigned(std::min<long long>(count, w - x)) : 0;
                for (unsigned i = 0; i < n; ++i)
                    if (!put(four ? (i % 2 ? value & 0x0Fu : value >> 4) : value))
                        return fail(kIndexPastTable);
                x += count - n;
            } else if (value == 0) {  // end of line
                ++fileRow;
                x = 0;
            } else if (value == 1) {  // end of bitmap
                break;
            } else if (value == 2) {  // move right and up
                if (size - pos < 2) return fail("truncated BMP run-length data");
                x += data[pos];
                fileRow += data[pos + 1];
                pos += 2;
            } else {  // value pixels given one by one, padded to an even byte count
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                if (size - pos < bytes) return fail("truncated BMP run-length data");
                for (unsigned i = 0; i < value && x < w; ++i) {
                    const unsigned char byte = data[pos + (four ? i / 2 : i)];
                    if (!put(four ? (i % 2 ? byte & 0x0Fu : byte >> 4) : byte))
                        return fail(kIndexPastTable);
                }
                pos += bytes + (bytes % 2 && size - pos > bytes ? 1 : 0);
            }
        }
        return readResult(QV_IMAGE_OK, "");
    }

    const std::size_t rowSize = (std::size_t(b.bits) * std::size_t(w) + 31) / 32 * 4;
    if (std::size_t(h) > (size - b.pixelStart) / rowSize)
        return readResult(QV_IMAGE_BAD_FORMAT, "truncated BMP pixel data");
    const int status = allocateForReading(w, h);
    if (status != QV_IMAGE_OK) return status;

    const std::size_t bytesPerPixel = b.bits / 8;
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        const unsigned char* row = data + b.pixelStart + std::size_t(fileRow) * rowSize;
        const int y = b.topDown ? fileRow : h - 1 - fileRow;
        unsigned char* p = &pixels[offsetOf(0, y)];
        for (int x = 0; x < w; ++x, p += 4) {
            if (b.bits <= 8) {
                if (!tableColour(table, entries, b.entrySize, paletteIndex(row, x, b.bits), p)) {
                    clear();
                    return readResult(QV_IMAGE_BAD_FORMAT, kIndexPastTable);
                }
            } else if (b.bits == 24) {
                const unsigned char* src = row + std::size_t(x) * 3;
                p[0] = src[2];
                p[1] = src[1];
                p[2] = src[0];
                p[3] = 255;
            } else {
                const unsigned char* src = row + std::size_t(x) * bytesPerPixel;
                const std::uint32_t v = b.bits == 16 ? u16(src) : u32(src);
                p[0] = b.red.from(v);
                p[1] = b.green.from(v);
                p[2] = b.blue.from(v);
                p[3] = b.alpha.mask ? b.alpha.from(v)
                       : b.invertedFourthByte ? static_cast<unsigned char>(255 - src[3])
                                              : 255;
            }
        }
    }
    return readResult(QV_IMAGE_OK, "");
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
