// Fuzz target of the JPEG reader (qv_Image::loadJPEGData).
#include "qvtoolkit/shape/image.h"
#include "tests/fuzz/image_use.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv_fuzz::useSmallBudget();
    qv_Image image;
    const bool loaded = image.loadJPEGData(data, size);
    qv_fuzz::checkReason(loaded, data, size, QV_IMAGE_FILE_JPEG);
    // Both outcomes are checked: a loaded image is walked, copied and cropped, while storage left
    // by a failed read must hold only zero bytes.
    if (loaded)
        qv_fuzz::useImage(image);
    else
        qv_fuzz::checkFailedRead(image);
    return 0;
}
