// Large images: what sizing a picture's storage costs, and reading a large PNG, whose
// 2400 x 2000 picture lives in 4096 x 2048 storage (a power of two each way, for the
// texture): 32 MiB of storage, of which the picture covers 18.3 MiB.
#include "qvtoolkit/shape/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 2400;
constexpr int HEIGHT = 2000;

// A PNG of the size, written once to the temporary directory and kept in memory.
const std::vector<unsigned char>& largePNG()
{
    static const std::vector<unsigned char> bytes = [] {
        qv_Image image(WIDTH, HEIGHT);
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) image.putPixel(x, y, (x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255, 255);
        }
        const std::string path = (std::filesystem::temp_directory_path() / "qv_bench_large.png").string();
        if (!image.savePNG(path, true)) return std::vector<unsigned char>();
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// Sizing the storage and writing every byte of the picture once, as a decoder does.
void BM_ImageStorageWritten(benchmark::State& state)
{
    for (auto _ : state) {
        qv_Image image;
        image.allocate(WIDTH, HEIGHT);
        unsigned char* pixels = image.getPixelData();
        const std::size_t stride = static_cast<std::size_t>(image.getStorageWidth()) * 4;
        for (int y = 0; y < HEIGHT; ++y) std::memset(pixels + y * stride, 0x80, static_cast<std::size_t>(WIDTH) * 4);
        benchmark::DoNotOptimize(pixels);
    }
}

// A fresh image reading the PNG from memory: storage, decoding, rows.
void BM_LoadLargePNG(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = largePNG();
    for (auto _ : state) {
        qv_Image image;
        if (!image.loadPNGData(bytes.data(), bytes.size())) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(image.getPixelData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_ImageStorageWritten)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadLargePNG)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
