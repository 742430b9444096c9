// Fuzz target of the BMP reader (qv_Image::loadBMPData).
#include "qvtoolkit/shape/image.h"
#include "tests/fuzz/image_use.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv_fuzz::useSmallBudget();
    qv_Image image;
    const int status = image.loadBMPData(data, size);
    // This reader returns a status code rather than a bool, so any value outside QV_IMAGE_OK to
    // QV_IMAGE_NO_MEMORY traps before the reason and the image are checked.
    if (status < QV_IMAGE_OK || status > QV_IMAGE_NO_MEMORY) __builtin_trap();
    qv_fuzz::checkReason(status == QV_IMAGE_OK, data, size, QV_IMAGE_FILE_BMP);
    if (status == QV_IMAGE_OK)
        qv_fuzz::useImage(image);
    else
        qv_fuzz::checkFailedRead(image);
    return 0;
}
