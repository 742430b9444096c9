// JPEG files through libjpeg. The error manager jumps back to the setjmp in decodeJPEG /
// encodeJPEG (libjpeg's own handler would end the process); nothing with a destructor
// lives in those frames, and the caller releases every resource on every path.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

char kClientData[] = "qv_Image JPEG Proc";

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jumpOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Level -1 is a warning about corrupt or truncated data: such a file fails too. Trace
// messages are ignored, and nothing is printed.
void jumpOnWarning(j_common_ptr cinfo, int level)
{
    if (level < 0) jumpOnError(cinfo);
}

void printNothing(j_common_ptr) {}

void installErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = jumpOnWarning;
    err.pub.output_message = printNothing;
}

struct JpegRead {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    unsigned char* rgb = nullptr;  // output rows, top-down, width x 3 bytes each
    std::size_t capacity = 0;
};

// Decodes into r.rgb, growing the buffer as rows arrive so that a file that states a
// large size but holds little data fails before much is allocated.
bool decodeJPEG(JpegRead& r, const unsigned char* data, std::size_t size, long workMemory)
{
    r.cinfo.err = &r.err.pub;
    installErrorManager(r.err);
    if (setjmp(r.err.jump)) return false;

    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.cinfo.client_data = kClientData;
    // Bounds the whole-image buffers of progressive and multi-scan files.
    r.cinfo.mem->max_memory_to_use = workMemory;
    jpeg_mem_src(&r.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&r.cinfo, TRUE);
    r.cinfo.out_color_space = JCS_RGB;  // greyscale files are expanded as well
    jpeg_start_decompress(&r.cinfo);
    if (r.cinfo.output_components != 3 || r.cinfo.output_width == 0 ||
        r.cinfo.output_height == 0 || r.cinfo.output_width > unsigned(qv_Image::maxDimension) ||
        r.cinfo.output_height > unsigned(qv_Image::maxDimension))
        return false;

    const std::size_t rowBytes = std::size_t(r.cinfo.output_width) * 3;
    const std::size_t total = rowBytes * r.cinfo.output_height;
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
        const std::size_t need = rowBytes * (std::size_t(r.cinfo.output_scanline) + 1);
        if (need > r.capacity) {
            std::size_t grown = r.capacity < rowBytes * 16 ? rowBytes * 16 : r.capacity * 2;
            if (grown > total) grown = total;
            auto* bigger = static_cast<unsigned char*>(std::realloc(r.rgb, grown));
            if (!bigger) return false;
            r.rgb = bigger;
            r.capacity = grown;
        }
        JSAMPROW row = r.rgb + rowBytes * r.cinfo.output_scanline;
        jpeg_read_scanlines(&r.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&r.cinfo);
    return true;
}

struct JpegWrite {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    std::FILE* file = nullptr;
    unsigned char* row = nullptr;
};

bool encodeJPEG(JpegWrite& s, const qv_Image& image, int quality)
{
    s.cinfo.err = &s.err.pub;
    installErrorManager(s.err);
    if (setjmp(s.err.jump)) return false;

    const int w = image.getWidth();
    const int h = image.getHeight();
    s.row = static_cast<unsigned char*>(std::malloc(std::size_t(w) * 3));
    if (!s.row) return false;
    jpeg_create_compress(&s.cinfo);
    s.created = true;
    s.cinfo.client_data = kClientData;
    jpeg_stdio_dest(&s.cinfo, s.file);
    s.cinfo.image_width = JDIMENSION(w);
    s.cinfo.image_height = JDIMENSION(h);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&s.cinfo, TRUE);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const int y = int(s.cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            s.row[3 * x] = static_cast<unsigned char>(image.getRed(x, y));
            s.row[3 * x + 1] = static_cast<unsigned char>(image.getGreen(x, y));
            s.row[3 * x + 2] = static_cast<unsigned char>(image.getBlue(x, y));
        }
        JSAMPROW row = s.row;
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

}  // namespace

bool qv_Image::loadJPEG(const std::string& fileName)
{
    clear();
    qv_FileBytes bytes;
    if (!bytes.load(fileName)) return false;
    return readJPEG(bytes.data(), bytes.size(), defaultJPEGWorkMemory);
}

bool qv_Image::loadJPEGData(const unsigned char* data, std::size_t size, long workMemory)
{
    clear();
    if (!data) return false;
    return readJPEG(data, size, workMemory);
}

bool qv_Image::readJPEG(const unsigned char* data, std::size_t size, long workMemory)
{
    JpegRead r;
    bool ok = decodeJPEG(r, data, size, workMemory);
    const int w = int(r.cinfo.output_width);
    const int h = int(r.cinfo.output_height);
    if (r.created) jpeg_destroy_decompress(&r.cinfo);
    if (ok) {
        allocate(w, h, true);
        ok = width == w && height == h;
    }
    if (ok) {
        for (int y = 0; y < h; ++y) {
            const unsigned char* in = r.rgb + std::size_t(y) * std::size_t(w) * 3;
            unsigned char* out = &pixels[offsetOf(0, y)];
            for (int x = 0; x < w; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
    }
    std::free(r.rgb);
    return ok;
}

bool qv_Image::saveJPEG(const std::string& fileName, int quality) const
{
    if (width <= 0 || height <= 0) return false;
    JpegWrite s;
    s.file = std::fopen(fileName.c_str(), "wb");
    if (!s.file) return false;
    bool ok = encodeJPEG(s, *this, quality);
    if (s.created) jpeg_destroy_compress(&s.cinfo);
    std::free(s.row);
    if (std::fclose(s.file) != 0) ok = false;
    return ok;
}
