#ifndef QVTOOLKIT_SHAPE_IMAGE_H
#define QVTOOLKIT_SHAPE_IMAGE_H

#include "qvtoolkit/shape/base_object.h"
#include "qvtoolkit/shape/color.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

// Reader status codes of the image files.
enum qv_ImageStatus {
    QV_IMAGE_OK = 0,
    QV_IMAGE_CANNOT_OPEN = 1,
    QV_IMAGE_BAD_FORMAT = 2,  // wrong signature, unsupported format or a read error
    QV_IMAGE_NO_MEMORY = 3
};

// The image file kinds the readers know, told apart by the first bytes each reader itself
// requires, so that every file a reader accepts is of its kind.
enum qv_ImageFileType {
    QV_IMAGE_FILE_UNKNOWN = 0,
    QV_IMAGE_FILE_BMP = 1,   // "BM"
    QV_IMAGE_FILE_PNG = 2,   // the first four bytes of the PNG signature, as the PNG reader checks
    QV_IMAGE_FILE_JPEG = 3   // FF D8: the start-of-image marker (stray bytes may follow it)
};

// The kind of image file the block holds, whatever its name says; UNKNOWN for a null block.
qv_ImageFileType qv_imageFileTypeOf(const unsigned char* data, std::size_t size);

// Decoded-image budget: the most bytes the pixel storage of one image read from a file may
// take (storage width x storage height x 4, the power-of-two sizes included). The BMP, PNG
// and JPEG readers check it before they allocate; a file over it fails like any bad file
// (status 2) and qv_getImageReadError() says "over the image budget". Process-wide; the
// default holds a 16384 x 16384 RGBA image, the largest texture the renderer may be given.
// Images made by the program itself (constructor, allocate) are not limited.
constexpr std::size_t qv_defaultImageBudget = std::size_t(16384) * 16384 * 4;
void qv_setImageBudget(std::size_t bytes);
std::size_t qv_getImageBudget();

// Why the most recent image read on the calling thread failed (loadBMP, loadBMPData,
// loadPNG, loadPNGData, loadJPEG, loadJPEGData), for example "unsupported BMP compression
// 4", "PNG: IHDR: CRC error" or "over the image budget"; empty when that read succeeded or
// the thread has read no image. Each thread keeps its own reason, so reads on other threads
// never replace it; the thread's next read does. The readers' results and their silence are
// unchanged. The reference stays valid for the thread's life.
const std::string& qv_getImageReadError();

// RGBA raster held exactly as OpenGL uploads it: four bytes per pixel (red, green, blue,
// alpha), rows bottom-up, storage sizes powers of two of at least 64. Pixel (x, y) counts
// x from the left and y from the top of the picture.
class qv_Image : public qv_BaseObject {
public:
    // Largest width or height an image holds; larger sizes are refused.
    static constexpr int maxDimension = 131072;
    // Working memory the JPEG decoder may use for whole-image buffers (progressive files).
    static constexpr long defaultJPEGWorkMemory = 256L * 1024 * 1024;

    explicit qv_Image(int width = 0, int height = 0);
    qv_Image(const qv_Image& image);
    qv_Image& operator=(const qv_Image& image);
    ~qv_Image() = default;

    // Copies size and storage (not the texture name); copying from itself does nothing.
    void copyFrom(const qv_Image& image);
    // Clears, then sizes the image; sizes <= 0 or above maxDimension (or no memory) leave it empty.
    void allocate(int width, int height, bool zeroFill = true);
    void clear();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getStorageWidth() const { return storageWidth; }
    int getStorageHeight() const { return storageHeight; }
    unsigned char* getPixelData() { return pixels.data(); }
    const unsigned char* getPixelData() const { return pixels.data(); }

    bool contains(int x, int y) const;
    // Channel byte 0 ... 255, or -1 outside the picture.
    int getRed(int x, int y) const;
    int getGreen(int x, int y) const;
    int getBlue(int x, int y) const;
    int getAlpha(int x, int y) const;
    // Each channel byte / 255; (0, 0, 0, 1) outside the picture.
    qv_Color getPixelColor(int x, int y) const;

    // Values are clamped to 0 ... 255; false (nothing changed) outside the picture.
    bool putPixel(int x, int y, int r, int g, int b, int a);
    bool putPixel(int x, int y, int r, int g, int b);
    bool putRed(int x, int y, int value);
    bool putGreen(int x, int y, int value);
    bool putBlue(int x, int y, int value);
    bool putAlpha(int x, int y, int value);
    // Each channel byte := integer part of (component + 1e-8) x 255.
    bool putColor(int x, int y, const qv_Color& color);

    // Every byte of the storage, padding included; nothing when a value is outside 0 ... 255.
    void fill(int r, int g, int b, int a);
    // fill with each component converted as putColor does.
    void fill(const qv_Color& color);
    // Becomes a copy of the w x h rectangle at (x, y) of source; false when it does not fit.
    bool extract(const qv_Image* source, int x, int y, int w, int h);
    // Copies image in at (x, y) when it fits inside this picture.
    void paste(const qv_Image& image, int x, int y);

    unsigned int getTextureName() const { return textureName; }
    void setTextureName(unsigned int name) { textureName = name; }

    bool getUpdateFlag() const { return updateFlag; }
    // true marks the whole image changed; false also zeroes the region.
    void setUpdateFlag(bool flag);
    // Region in picture coordinates; all -1 means the whole image. Also sets the flag.
    void setUpdateRegion(int x, int y, int w, int h);
    void getUpdateRegion(int& x, int& y, int& w, int& h) const;

    // Files. Every reader first clears the image; a failed read leaves it cleared or
    // allocated with zero pixels, and qv_getImageReadError() tells why. Memory blocks are
    // read within their size only. The readers' accepted inputs are listed in
    // docs/limits.md; in short: BMP with any of its usual headers, uncompressed, RLE or
    // colour-masked, either row order; PNG of every colour type and depth, with its
    // transparency; baseline, progressive and arithmetic-coded JPEG, warnings tolerated,
    // truncated data refused.
    bool loadBMP(const std::string& fileName);
    int loadBMPData(const unsigned char* data, std::size_t size);
    bool loadPNG(const std::string& fileName);
    bool loadPNGData(const unsigned char* data, std::size_t size);
    bool loadJPEG(const std::string& fileName);
    bool loadJPEGData(const unsigned char* data, std::size_t size,
                      long workMemory = defaultJPEGWorkMemory);

    bool saveBMP(const std::string& fileName, bool withAlpha) const;
    bool savePNG(const std::string& fileName, bool withAlpha) const;
    bool saveJPEG(const std::string& fileName, int quality) const;

private:
    std::size_t offsetOf(int x, int y) const;
    bool putChannel(int x, int y, int channel, int value);
    int getChannel(int x, int y, int channel) const;
    void markChanged();
    void zeroPixels();
    int readBMP(const unsigned char* data, std::size_t size);
    int readPNG(const unsigned char* data, std::size_t size);
    bool readJPEG(const unsigned char* data, std::size_t size, long workMemory);
    // For the readers: checks the size and the budget, then allocates with zero pixels.
    // QV_IMAGE_OK, or the failure status with the reason recorded.
    int allocateForReading(long long width, long long height);
    // Records the reason of a failed read (empty: the read succeeded); gives status back.
    static int readResult(int status, std::string reason);

    // Storage bytes as the system hands them out already zero (calloc): the pages of a large
    // storage are touched only where the picture is written, and the padding stays zero
    // without being written at all. Elements made without a value are left as they came
    // (zero): the storage only ever grows from empty, into fresh memory.
    template <typename T>
    struct ZeroedAllocator {
        using value_type = T;
        ZeroedAllocator() = default;
        template <typename U>
        ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
        T* allocate(std::size_t n);
        void deallocate(T* p, std::size_t) noexcept;
        template <typename U>
        void construct(U*) noexcept {}
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...); }
        template <typename U>
        bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
        template <typename U>
        bool operator!=(const ZeroedAllocator<U>&) const noexcept { return false; }
    };

    int width = 0;
    int height = 0;
    int storageWidth = 0;
    int storageHeight = 0;
    std::vector<unsigned char, ZeroedAllocator<unsigned char>> pixels;
    unsigned int textureName = 0;
    bool updateFlag = true;
    int region[4] = {-1, -1, -1, -1};
};

#endif
