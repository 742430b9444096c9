#include "qvtoolkit/formats/text/detail/file_bytes.h"

#include <cerrno>
#include <cstdlib>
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

// Reads up to `size` bytes into `into`, fewer only at the file's end; how many, or -1 on a
// read error.
long long readUpTo(int fd, unsigned char* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<long long>(done);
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
        long long got = 0;
        while ((got = readUpTo(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        ok = got == 0;
    } catch (const std::exception&) {  // no memory, or a size no buffer can have
        ok = false;
    }
    if (!ok) std::vector<unsigned char>().swap(bytes);
    return ok;
}

constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

void qv_FileBytes::FreeBytes::operator()(unsigned char* bytes) const { std::free(bytes); }

qv_FileBytes::qv_FileBytes(qv_FileBytes&& other) noexcept
    : held(std::move(other.held)), heldSize(std::exchange(other.heldSize, 0)), buffer(std::move(other.buffer))
{
}

qv_FileBytes& qv_FileBytes::operator=(qv_FileBytes&& other) noexcept
{
    if (this != &other) {
        held = std::move(other.held);
        heldSize = std::exchange(other.heldSize, 0);
        buffer = std::move(other.buffer);
    }
    return *this;
}

void qv_FileBytes::release()
{
    held.reset();
    heldSize = 0;
    std::vector<unsigned char>().swap(buffer);
}

bool qv_FileBytes::load(const std::string& fileName)
{
    release();
    OpenFile file(fileName);
    struct stat info {};
    if (!openFile(file, info)) return false;
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) return readAll(file.fd, info, buffer);

    // The whole file into memory of our own, in one pass. A large buffer is aligned to and
    // advised for large pages: filling it then takes one page fault per 2 MB instead of one
    // per 4 KB, which makes the copy cheaper than mapping the file was.
    const auto size = static_cast<unsigned long long>(info.st_size);
    if (size > std::size_t(-1) - kLargePage) return false;
    void* room = nullptr;
    if (size >= kLargePage) {
        const std::size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
        room = std::aligned_alloc(kLargePage, rounded);
        if (room) ::madvise(room, rounded, MADV_HUGEPAGE);
    } else {
        room = std::malloc(size);
    }
    if (!room) return false;
    held.reset(static_cast<unsigned char*>(room));
    // The size known at the start: a file cut short meanwhile gives what was there, one
    // grown meanwhile what it had then.
    const long long got = readUpTo(file.fd, held.get(), size);
    if (got < 0) {
        release();
        return false;
    }
    heldSize = static_cast<std::size_t>(got);
    return true;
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
