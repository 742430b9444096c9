// Tells the image file kinds apart by their first bytes.
#include "qvtoolkit/shape/image.h"

qv_ImageFileType qv_imageFileTypeOf(const unsigned char* data, std::size_t size)
{
    if (!data) return QV_IMAGE_FILE_UNKNOWN;
    if (size >= 2 && data[0] == 0x42 && data[1] == 0x4D) return QV_IMAGE_FILE_BMP;
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return QV_IMAGE_FILE_PNG;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return QV_IMAGE_FILE_JPEG;
    return QV_IMAGE_FILE_UNKNOWN;
}
