// JPEG files through libjpeg. The error manager jumps back to the setjmp of the function
// that called the library (libjpeg's own handler would end the process); nothing with a
// destructor lives in those frames, and the caller releases every resource on every path.
// Reading follows the library's standard handling: errors fail, warnings (corrupt but
// decodable data, such as stray bytes before a marker) do not, except the warning that
// the data ended early: a truncated file fails, as it does in the BMP and PNG readers.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

char kClientData[] = "qv_Image JPEG Proc";

// More scans than any encoder writes; each scan walks the whole image, so a small file
// with thousands of them would take minutes to decode.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jumpOnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Level -1 is a warning about corrupt data: only the end of the data is fatal. Trace
// messages are ignored, and nothing is printed.
void jumpOnEndOfData(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jumpOnError(cinfo);
}

void printNothing(j_common_ptr) {}

void installErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = jumpOnEndOfData;
    err.pub.output_message = printNothing;
    err.message[0] = '\0';
}

void limitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d JPEG scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

struct JpegRead {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;
    unsigned char* row = nullptr;  // one output row, width x 3 bytes
    const char* problem = nullptr;  // a failure of our own checks
};

// Reads the header and works out the output size, before anything is decoded.
bool readJPEGHeader(JpegRead& r, const unsigned char* data, std::size_t size, long workMemory)
{
    r.cinfo.err = &r.err.pub;
    installErrorManager(r.err);
    if (setjmp(r.err.jump)) return false;

    jpeg_create_decompress(&r.cinfo);
    r.created = true;
    r.cinfo.client_data = kClientData;
    // Bounds the whole-image buffers of progressive and multi-scan files.
    r.cinfo.mem->max_memory_to_use = workMemory;
    r.progress.progress_monitor = limitScans;
    r.cinfo.progress = &r.progress;
    jpeg_mem_src(&r.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&r.cinfo, TRUE);
    r.cinfo.out_color_space = JCS_RGB;  // greyscale files are expanded as well
    jpeg_calc_output_dimensions(&r.cinfo);
    if (r.cinfo.output_components != 3) {
        r.problem = "JPEG colour space without an RGB output";
        return false;
    }
    return true;
}

// Decodes into the image, already allocated to the output size.
bool readJPEGRows(JpegRead& r, qv_Image& image)
{
    if (setjmp(r.err.jump)) return false;
    jpeg_start_decompress(&r.cinfo);
    const int w = image.getWidth();
    if (r.cinfo.output_width != JDIMENSION(w) ||
        r.cinfo.output_height != JDIMENSION(image.getHeight()) || r.cinfo.output_components != 3) {
        r.problem = "JPEG output size changed while decoding";
        return false;
    }
    r.row = static_cast<unsigned char*>(std::malloc(std::size_t(w) * 3));
    if (!r.row) {
        r.problem = "out of memory";
        return false;
    }
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
        const int y = int(r.cinfo.output_scanline);
        JSAMPROW row = r.row;
        if (jpeg_read_scanlines(&r.cinfo, &row, 1) != 1) {
            r.problem = "JPEG data stopped";
            return false;
        }
        const unsigned char* in = r.row;
        // Rows run top-down; storage rows bottom-up.
        unsigned char* out = image.getPixelData() +
                             std::size_t(image.getHeight() - 1 - y) * std::size_t(image.getStorageWidth()) * 4;
        for (int x = 0; x < w; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&r.cinfo);
    return true;
}

std::string reasonOf(const JpegRead& r)
{
    if (r.problem) return r.problem;
    if (r.err.pub.msg_code == JWRN_JPEG_EOF) return "JPEG data truncated";
    if (r.err.message[0]) return std::string("JPEG: ") + r.err.message;
    return "JPEG library failure";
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
    if (!bytes.load(fileName))
        return readResult(QV_IMAGE_CANNOT_OPEN, "cannot read the file") == QV_IMAGE_OK;
    return readJPEG(bytes.data(), bytes.size(), defaultJPEGWorkMemory);
}

bool qv_Image::loadJPEGData(const unsigned char* data, std::size_t size, long workMemory)
{
    clear();
    if (!data) return readResult(QV_IMAGE_BAD_FORMAT, "no data") == QV_IMAGE_OK;
    return readJPEG(data, size, workMemory);
}

bool qv_Image::readJPEG(const unsigned char* data, std::size_t size, long workMemory)
{
    JpegRead r;
    int status = QV_IMAGE_OK;
    std::string reason;
    if (!readJPEGHeader(r, data, size, workMemory)) {
        status = QV_IMAGE_BAD_FORMAT;
        reason = reasonOf(r);
    } else {
        // The budget is checked here, before anything is decoded: a flat image of any size
        // compresses to a few hundred bytes.
        status = allocateForReading(r.cinfo.output_width, r.cinfo.output_height);
        if (status != QV_IMAGE_OK) {
            reason = qv_getImageReadError();
        } else if (!readJPEGRows(r, *this)) {
            status = QV_IMAGE_BAD_FORMAT;
            reason = reasonOf(r);
        }
    }
    if (r.created) jpeg_destroy_decompress(&r.cinfo);
    std::free(r.row);
    // A failed read leaves nothing, as it always did.
    if (status != QV_IMAGE_OK) clear();
    return readResult(status, reason) == QV_IMAGE_OK;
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
