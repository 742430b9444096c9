#include "qvtoolkit/formats/text/detail/file_bytes.h"

#include <cerrno>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open file descriptor, closed on every way out.
class OpenFile {
public:
    explicit OpenFile(const std::string& fileName) : fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// Opens the file and tells what it is; false for what cannot be opened and for a directory
// (whose "size" is huge on some file systems).
bool openFile(const OpenFile& file, struct stat& info)
{
    return file.fd >= 0 && ::fstat(file.fd, &info) == 0 && !S_ISDIR(info.st_mode);
}

// Reads from the descriptor to its end into `bytes`. A regular file's size sizes the buffer
// once (growing it chunk by chunk copies a large model several times); reading still stops
// at the real end. False, with no bytes, on a read error or when no buffer can be had.
bool readAll(int fd, const struct stat& info, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    bool ok = true;
    try {
        if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
        unsigned char chunk[16384];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got > 0) {
                bytes.insert(bytes.end(), chunk, chunk + got);
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                ok = false;
                break;
            }
        }
    } catch (const std::exception&) {  // no memory, or a size no buffer can have
        ok = false;
    }
    if (!ok) std::vector<unsigned char>().swap(bytes);
    return ok;
}

}  // namespace

qv_FileBytes::qv_FileBytes(qv_FileBytes&& other) noexcept
    : mapped(std::exchange(other.mapped, nullptr)),
      mappedSize(std::exchange(other.mappedSize, 0)),
      buffer(std::move(other.buffer))
{
}

qv_FileBytes& qv_FileBytes::operator=(qv_FileBytes&& other) noexcept
{
    if (this != &other) {
        release();
        mapped = std::exchange(other.mapped, nullptr);
        mappedSize = std::exchange(other.mappedSize, 0);
        buffer = std::move(other.buffer);
    }
    return *this;
}

void qv_FileBytes::release()
{
    if (mapped) ::munmap(const_cast<unsigned char*>(mapped), mappedSize);
    mapped = nullptr;
    mappedSize = 0;
    std::vector<unsigned char>().swap(buffer);
}

bool qv_FileBytes::load(const std::string& fileName)
{
    release();
    OpenFile file(fileName);
    struct stat info {};
    if (!openFile(file, info)) return false;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
        if (map != MAP_FAILED) {
            ::madvise(map, size, MADV_SEQUENTIAL);
            mapped = static_cast<const unsigned char*>(map);
            mappedSize = size;
            return true;
        }
    }
    return readAll(file.fd, info, buffer);
}

bool qv_readFileBytes(const std::string& fileName, std::vector<unsigned char>& bytes)
{
    OpenFile file(fileName);
    struct stat info {};
    if (!openFile(file, info)) {
        std::vector<unsigned char>().swap(bytes);
        return false;
    }
    return readAll(file.fd, info, bytes);
}
