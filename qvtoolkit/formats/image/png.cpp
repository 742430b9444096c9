// PNG files through libpng. Library errors jump back to the setjmp in decodePNG/encodePNG;
// nothing with a destructor lives in those frames, and every resource sits in a state
// struct owned by the caller, which releases it on every path.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Deflate cannot expand one input byte into more than 1032 output bytes, so a file that
// states more pixel data than that cannot hold its image.
constexpr std::size_t kMaxDeflateRatio = 1032;

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// Silent handlers: readers and writers report through their results only.
void jumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* rowData = nullptr;
    png_bytep* rows = nullptr;
    PngSource source{};
};

// Reads the whole image into r.rowData; the conversion happens afterwards.
int decodePNG(PngRead& r, qv_Image& image)
{
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!r.png) return QV_IMAGE_BAD_FORMAT;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return QV_IMAGE_BAD_FORMAT;
    if (setjmp(png_jmpbuf(r.png))) return QV_IMAGE_BAD_FORMAT;

    png_set_read_fn(r.png, &r.source, readFromMemory);
    // Only the image chunks are read; every other chunk is skipped unread. libpng would
    // allocate the declared length of a text or suggested-palette chunk before finding
    // its data missing, and a hostile file declares gigabytes.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(r.png, r.info);
    const png_uint_32 w = png_get_image_width(r.png, r.info);
    const png_uint_32 h = png_get_image_height(r.png, r.info);
    if (png_get_bit_depth(r.png, r.info) == 16) return QV_IMAGE_BAD_FORMAT;
    if (w > png_uint_32(qv_Image::maxDimension) || h > png_uint_32(qv_Image::maxDimension))
        return QV_IMAGE_BAD_FORMAT;
    const std::size_t rowBytes = png_get_rowbytes(r.png, r.info);
    const std::size_t remaining = r.source.size - r.source.pos;
    if (std::size_t(h) * rowBytes / kMaxDeflateRatio > remaining) return QV_IMAGE_BAD_FORMAT;

    image.allocate(int(w), int(h), true);
    if (image.getWidth() != int(w) || image.getHeight() != int(h)) return QV_IMAGE_NO_MEMORY;
    r.rowData = static_cast<unsigned char*>(std::malloc(std::size_t(h) * rowBytes));
    r.rows = static_cast<png_bytep*>(std::malloc(std::size_t(h) * sizeof(png_bytep)));
    if (!r.rowData || !r.rows) return QV_IMAGE_NO_MEMORY;
    for (png_uint_32 y = 0; y < h; ++y) r.rows[y] = r.rowData + std::size_t(y) * rowBytes;
    png_read_image(r.png, r.rows);
    png_read_end(r.png, nullptr);
    return QV_IMAGE_OK;
}

// Converts the decoded rows into the image (already allocated to their size).
int convertPNG(const PngRead& r, qv_Image& image)
{
    const int depth = png_get_bit_depth(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (type == PNG_COLOR_TYPE_PALETTE && depth == 8 &&
        !png_get_PLTE(r.png, r.info, &palette, &paletteSize))
        return QV_IMAGE_BAD_FORMAT;
    const bool supported = depth == 8 ? (type == PNG_COLOR_TYPE_RGB ||
                                         type == PNG_COLOR_TYPE_RGB_ALPHA ||
                                         type == PNG_COLOR_TYPE_GRAY ||
                                         type == PNG_COLOR_TYPE_PALETTE)
                                      : (depth == 1 && type == PNG_COLOR_TYPE_GRAY);
    if (!supported) return QV_IMAGE_BAD_FORMAT;

    const int w = image.getWidth();
    const int h = image.getHeight();
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = r.rows[y];
        // PNG rows run top-down; storage rows bottom-up.
        unsigned char* out = image.getPixelData() +
                             std::size_t(h - 1 - y) * std::size_t(image.getStorageWidth()) * 4;
        for (int x = 0; x < w; ++x) {
            unsigned char rgba[4] = {0, 0, 0, 255};
            if (depth == 1) {
                const unsigned char v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                rgba[0] = rgba[1] = rgba[2] = v;
            } else if (type == PNG_COLOR_TYPE_RGB) {
                std::copy(row + 3 * x, row + 3 * x + 3, rgba);
            } else if (type == PNG_COLOR_TYPE_RGB_ALPHA) {
                std::copy(row + 4 * x, row + 4 * x + 4, rgba);
            } else if (type == PNG_COLOR_TYPE_GRAY) {
                rgba[0] = rgba[1] = rgba[2] = row[x];
            } else {
                if (row[x] >= paletteSize) return QV_IMAGE_BAD_FORMAT;
                const png_color& c = palette[row[x]];
                rgba[0] = c.red;
                rgba[1] = c.green;
                rgba[2] = c.blue;
            }
            std::copy(rgba, rgba + 4, out + 4 * std::size_t(x));
        }
    }
    return QV_IMAGE_OK;
}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    unsigned char* row = nullptr;
};

bool encodePNG(PngWrite& s, const qv_Image& image, bool withAlpha)
{
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    if (setjmp(png_jmpbuf(s.png))) return false;

    const int w = image.getWidth();
    const int h = image.getHeight();
    const int channels = withAlpha ? 4 : 3;
    png_init_io(s.png, s.file);
    png_set_IHDR(s.png, s.info, png_uint_32(w), png_uint_32(h), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    s.row = static_cast<unsigned char*>(std::malloc(std::size_t(w) * channels));
    if (!s.row) return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = s.row + std::size_t(x) * channels;
            p[0] = static_cast<unsigned char>(image.getRed(x, y));
            p[1] = static_cast<unsigned char>(image.getGreen(x, y));
            p[2] = static_cast<unsigned char>(image.getBlue(x, y));
            if (withAlpha) p[3] = static_cast<unsigned char>(image.getAlpha(x, y));
        }
        png_write_row(s.png, s.row);
    }
    png_write_end(s.png, nullptr);
    return true;
}

}  // namespace

bool qv_Image::loadPNG(const std::string& fileName)
{
    clear();
    qv_FileBytes bytes;
    if (!bytes.load(fileName)) return false;
    return readPNG(bytes.data(), bytes.size()) == QV_IMAGE_OK;
}

bool qv_Image::loadPNGData(const unsigned char* data, std::size_t size)
{
    clear();
    if (!data) return false;
    return readPNG(data, size) == QV_IMAGE_OK;
}

int qv_Image::readPNG(const unsigned char* data, std::size_t size)
{
    if (size < 4 || png_sig_cmp(data, 0, 4) != 0) return QV_IMAGE_BAD_FORMAT;
    PngRead r;
    r.source = PngSource{data, size, 0};
    int status = decodePNG(r, *this);
    if (status == QV_IMAGE_OK) status = convertPNG(r, *this);
    std::free(r.rows);
    std::free(r.rowData);
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    // An image that failed after its allocation keeps its size with zero pixels.
    if (status != QV_IMAGE_OK) zeroPixels();
    return status;
}

bool qv_Image::savePNG(const std::string& fileName, bool withAlpha) const
{
    if (width <= 0 || height <= 0) return false;
    PngWrite s;
    s.file = std::fopen(fileName.c_str(), "wb");
    if (!s.file) return false;
    bool ok = encodePNG(s, *this, withAlpha);
    std::free(s.row);
    png_destroy_write_struct(&s.png, &s.info);
    if (std::fclose(s.file) != 0) ok = false;
    return ok;
}
