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
#include <string>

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
    if (length > src->size - src->pos) png_error(png, "truncated data");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// The reader keeps the library's message as the reason of the failure; writers and
// readers print nothing.
struct PngMessage {
    char text[160] = {0};
};

void jumpOnError(png_structp png, png_const_charp message)
{
    if (auto* kept = static_cast<PngMessage*>(png_get_error_ptr(png))) {
        std::strncpy(kept->text, message ? message : "error", sizeof kept->text - 1);
        kept->text[sizeof kept->text - 1] = '\0';
    }
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    PngSource source{};
    PngMessage message;
    const char* problem = nullptr;  // a failure of our own checks
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// Reads up to the image data and asks the library for 8-bit RGBA rows whatever the file
// holds: palettes and grey of every depth expanded, 16 bits scaled to 8 with rounding,
// transparency chunks turned into alpha, opaque alpha added where the file has none.
bool readPNGHeader(PngRead& r)
{
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.message, jumpOnError, ignoreWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;

    png_set_read_fn(r.png, &r.source, readFromMemory);
    // Only the image chunks (and the transparency chunk) are read; every other chunk is
    // skipped unread. libpng would allocate the declared length of a text or
    // suggested-palette chunk before finding its data missing, and a hostile file declares
    // gigabytes.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    // Checked before the library sizes its row buffers for the expanded rows.
    if (r.width > png_uint_32(qv_Image::maxDimension) ||
        r.height > png_uint_32(qv_Image::maxDimension)) {
        r.problem = "PNG size out of range";
        return false;
    }
    const std::size_t fileRowBytes = png_get_rowbytes(r.png, r.info);
    const std::size_t remaining = r.source.size - r.source.pos;
    if (std::size_t(r.height) * fileRowBytes / kMaxDeflateRatio > remaining) {
        r.problem = "PNG image data shorter than its size";
        return false;
    }

    png_set_expand(r.png);
    png_set_scale_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != std::size_t(r.width) * 4 ||
        png_get_bit_depth(r.png, r.info) != 8) {
        r.problem = "PNG layout the conversion does not cover";
        return false;
    }
    return true;
}

// Decodes every row straight into the image, already allocated to the picture's size and
// zero-filled: interlaced passes merge into what the row holds, so it must not be left
// uninitialised.
bool readPNGRows(PngRead& r, qv_Image& image)
{
    const std::size_t h = r.height;
    r.rows = static_cast<png_bytep*>(std::malloc(h * sizeof(png_bytep)));
    if (!r.rows) {
        r.problem = "out of memory";
        return false;
    }
    // PNG rows run top-down; storage rows bottom-up.
    const std::size_t stride = std::size_t(image.getStorageWidth()) * 4;
    for (std::size_t y = 0; y < h; ++y) r.rows[y] = image.getPixelData() + (h - 1 - y) * stride;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, r.rows);
    png_read_end(r.png, nullptr);
    return true;
}

std::string reasonOf(const PngRead& r)
{
    if (r.problem) return r.problem;
    if (r.message.text[0]) return std::string("PNG: ") + r.message.text;
    return "PNG library failure";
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
    if (!bytes.load(fileName))
        return readResult(QV_IMAGE_CANNOT_OPEN, "cannot read the file") == QV_IMAGE_OK;
    return readPNG(bytes.data(), bytes.size()) == QV_IMAGE_OK;
}

bool qv_Image::loadPNGData(const unsigned char* data, std::size_t size)
{
    clear();
    if (!data) return readResult(QV_IMAGE_BAD_FORMAT, "no data") == QV_IMAGE_OK;
    return readPNG(data, size) == QV_IMAGE_OK;
}

int qv_Image::readPNG(const unsigned char* data, std::size_t size)
{
    if (size < 4 || png_sig_cmp(data, 0, 4) != 0)
        return readResult(QV_IMAGE_BAD_FORMAT, "not a PNG file");
    PngRead r;
    r.source = PngSource{data, size, 0};
    int status = QV_IMAGE_OK;
    std::string reason;
    if (!readPNGHeader(r)) {
        status = QV_IMAGE_BAD_FORMAT;
        reason = reasonOf(r);
    } else {
        status = allocateForReading(r.width, r.height);
        if (status != QV_IMAGE_OK) {
            reason = qv_getImageReadError();
        } else if (!readPNGRows(r, *this)) {
            status = r.rows ? QV_IMAGE_BAD_FORMAT : QV_IMAGE_NO_MEMORY;
            reason = reasonOf(r);
        }
    }
    std::free(r.rows);
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    // An image that failed after its allocation keeps its size with zero pixels.
    if (status != QV_IMAGE_OK) zeroPixels();
    return readResult(status, reason);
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
