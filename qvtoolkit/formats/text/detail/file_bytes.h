#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_FILE_BYTES_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_FILE_BYTES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A whole file's bytes, read-only, for a reader to parse from memory. A regular file is
// mapped (read-only, sequential access advised, its pages brought in at once): no buffer is
// allocated and filled, which for a large model costs more than converting its numbers.
// What cannot be mapped (a pipe, a special file, an empty file, a failed map) is copied
// into a buffer instead. Every reader's file entry point loads its input so. As with any
// mapping, a file cut short by another program while its bytes are in use is not supported.
class qv_FileBytes {
public:
    qv_FileBytes() = default;
    ~qv_FileBytes() { release(); }
    qv_FileBytes(const qv_FileBytes&) = delete;
    qv_FileBytes& operator=(const qv_FileBytes&) = delete;
    qv_FileBytes(qv_FileBytes&& other) noexcept;
    qv_FileBytes& operator=(qv_FileBytes&& other) noexcept;

    // Loads the file in place of what was held; false (and no bytes) when it cannot be
    // opened or read, a directory included.
    bool load(const std::string& fileName);

    // size() bytes at data(); an empty file has size 0 and data() may be null.
    const unsigned char* data() const { return mapped ? mapped : buffer.data(); }
    std::size_t size() const { return mapped ? mappedSize : buffer.size(); }
    std::string_view view() const { return {reinterpret_cast<const char*>(data()), size()}; }
    // Whether the bytes are a mapping of the file (not a copy).
    bool isMapped() const { return mapped != nullptr; }

private:
    void release();

    const unsigned char* mapped = nullptr;
    std::size_t mappedSize = 0;
    std::vector<unsigned char> buffer;
};

// The copying form: the whole file into `bytes`; false (and no bytes) when it cannot be
// opened or read. For code that needs the bytes in a vector of its own.
bool qv_readFileBytes(const std::string& fileName, std::vector<unsigned char>& bytes);

#endif
