#include "qvtoolkit/formats/text/detail/safe_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a plain open would write: through a symbolic link to the file it names.
std::string followLink(const std::string& fileName)
{
    struct stat info {};
    if (lstat(fileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return fileName;
    char* real = realpath(fileName.c_str(), nullptr);
    if (!real) return fileName;  // a dangling link: the open below decides
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// A new, exclusively created file beside `target`; -1 when none can be made. The name is
// hidden and unique in the folder; the process's umask applies as for any new file.
int createBeside(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".qv-save-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

qv_SafeFile::~qv_SafeFile() { discard(); }

bool qv_SafeFile::open(const std::string& fileName)
{
    discard();
    failed = false;
    if (fileName.empty()) return false;
    target = followLink(fileName);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Devices and pipes cannot be replaced by a rename; a directory fails here.
    if (exists && !S_ISREG(existing.st_mode)) return openInPlace();
    // Replacing a file by rename needs only the folder's permission: refuse a file that
    // could not be opened for writing, as a plain open would.
    if (exists && access(target.c_str(), W_OK) != 0) return false;

    const int fd = createBeside(target, temporary);
    if (fd < 0) {
        const bool folderRefused = errno == EACCES || errno == EPERM;
        temporary.clear();
        // A folder where no file may be made: a plain write of a file there that may be
        // written would succeed, so write it in place (a failure then leaves it cut short).
        return exists && folderRefused && openInPlace();
    }
    if ((exists && fchmod(fd, existing.st_mode & 07777) != 0) || !(file = fdopen(fd, "w"))) {
        ::close(fd);
        std::remove(temporary.c_str());
        temporary.clear();
        return false;
    }
    return true;
}

bool qv_SafeFile::openInPlace()
{
    file = std::fopen(target.c_str(), "w");
    return file != nullptr;
}

bool qv_SafeFile::write(std::string_view text)
{
    if (!file || failed) return false;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed = true;
    return !failed;
}

bool qv_SafeFile::commit()
{
    if (!file) return false;
    bool ok = !failed && std::fflush(file) == 0;
    // The data reaches the disk before the name moves, so a crash cannot leave an empty
    // file where the old one was.
    if (ok && !temporary.empty()) ok = fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    if (!temporary.empty()) {
        if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
        if (!ok) std::remove(temporary.c_str());
        temporary.clear();
    }
    return ok;
}

void qv_SafeFile::discard()
{
    if (file) std::fclose(file);
    file = nullptr;
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
}

bool qv_writeFileSafely(const std::string& fileName, const std::function<bool(qv_SafeFile&)>& produce)
{
    try {
        qv_SafeFile file;
        return file.open(fileName) && produce(file) && file.commit();
    } catch (const std::exception&) {  // no memory for the text: the file is discarded
        return false;
    }
}
