// The reason an image read failed is kept per thread: a read on one thread never replaces
// the reason another thread's read left. Run under ThreadSanitizer, the race test also
// shows that the threads share no reason string.
#include "qvtoolkit/shape/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

const std::string kGoodPng = std::string(QV_FIXTURE_DIR) + "/image/grey1.png";
const unsigned char kNotPng[] = {'G', 'I', 'F', '8', '9', 'a'};

// A read that fails with "not a PNG file".
bool readNotPng(qv_Image& image) { return image.loadPNGData(kNotPng, sizeof kNotPng); }
// A read that fails with "no data".
bool readNoJpeg(qv_Image& image) { return image.loadJPEGData(nullptr, 0); }

// One thread's failure stays its own while another thread fails and succeeds; a thread that
// has read nothing yet has no reason.
TEST(ImageReadError, EachThreadKeepsItsOwnReason)
{
    qv_Image image;
    ASSERT_FALSE(readNotPng(image));
    ASSERT_EQ(qv_getImageReadError(), "not a PNG file");

    std::string otherBefore = "unset", otherAfterFailure, otherAfterSuccess;
    std::thread other([&] {
        otherBefore = qv_getImageReadError();
        qv_Image its;
        readNoJpeg(its);
        otherAfterFailure = qv_getImageReadError();
        if (its.loadPNG(kGoodPng)) otherAfterSuccess = qv_getImageReadError();
        else otherAfterSuccess = "the good picture did not load";
    });
    other.join();
    EXPECT_EQ(otherBefore, "");
    EXPECT_EQ(otherAfterFailure, "no data");
    EXPECT_EQ(otherAfterSuccess, "");
    EXPECT_EQ(qv_getImageReadError(), "not a PNG file");
}

// Two threads read different bad images over and over at the same time; after each read,
// each finds its own reason. Each goes on until both have read many times, so that their
// reads overlap however the threads are scheduled.
TEST(ImageReadError, TwoThreadsReadingAtOnceEachGetTheirReason)
{
    constexpr int kRounds = 20000;
    std::atomic<int> finished{0};
    auto reader = [&finished](bool (*read)(qv_Image&), const std::string& expected, int& wrong) {
        qv_Image image;
        for (int round = 0; round < kRounds || finished < 2; ++round) {
            read(image);
            if (qv_getImageReadError() != expected) ++wrong;
            if (round + 1 == kRounds) ++finished;
        }
    };
    int wrongPng = 0, wrongJpeg = 0;
    std::thread png(reader, readNotPng, "not a PNG file", std::ref(wrongPng));
    std::thread jpeg(reader, readNoJpeg, "no data", std::ref(wrongJpeg));
    png.join();
    jpeg.join();
    EXPECT_EQ(wrongPng, 0);
    EXPECT_EQ(wrongJpeg, 0);
}

}  // namespace
