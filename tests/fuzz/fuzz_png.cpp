// Fuzz target of the PNG reader (qv_Image::loadPNGData).
#include "qvtoolkit/shape/image.h"
#include "tests/fuzz/image_use.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv_fuzz::useSmallBudget();
    qv_Image image;
    const bool loaded = image.loadPNGData(data, size);
    // The reason is fetched without naming an image, so it is checked straight after the read,
    // before useImage works on other images.
    qv_fuzz::checkReason(loaded, data, size, QV_IMAGE_FILE_PNG);
    if (loaded)
        qv_fuzz::useImage(image);
    else
        qv_fuzz::checkFailedRead(image);
    return 0;
}
