#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_FILE_BYTES_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_FILE_BYTES_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A whole file's bytes, read-only, for a reader to parse from memory. A regular file is read
// in one pass into memory of its own, a large one on large pages (cheaper than mapping the
// file, and the bytes are never taken away: another program cutting the file short while
// it is read gives the bytes that were there, never a crash). What has no known size (a
// pipe, a special file, a file in /proc) is read to its end. Every reader's file entry
// point loads its input so.
class qv_FileBytes {
public:
    qv_FileBytes() = default;
    ~qv_FileBytes() = default;
    qv_FileBytes(const qv_FileBytes&) = delete;
    qv_FileBytes& operator=(const qv_FileBytes&) = delete;
    qv_FileBytes(qv_FileBytes&& other) noexcept;
    qv_FileBytes& operator=(qv_FileBytes&& other) noexcept;

    // Loads the file in place of what was held; false (and no bytes) when it cannot be
    // opened or read, a directory included.
    bool load(const std::string& fileName);

    // size() bytes at data(); an empty file has size 0 and data() may be null.
    const unsigned char* data() const { return held ? held.get() : buffer.data(); }
    std::size_t size() const { return held ? heldSize : buffer.size(); }
    std::string_view view() const { return {reinterpret_cast<const char*>(data()), size()}; }

private:
    struct FreeBytes {
        void operator()(unsigned char* bytes) const;
    };

    void release();

    std::unique_ptr<unsigned char[], FreeBytes> held;  // a regular file's bytes
    std::size_t heldSize = 0;
    std::vector<unsigned char> buffer;  // the bytes of what has no known size
};

// The copying form: the whole file into `bytes`; false (and no bytes) when it cannot be
// opened or read. For code that needs the bytes in a vector of its own.
bool qv_readFileBytes(const std::string& fileName, std::vector<unsigned char>& bytes);

#endif
