#include "qvtoolkit/formats/text/detail/file_bytes.h"

#include <cstdio>
#include <exception>

#include <sys/stat.h>

bool qv_readFileBytes(const std::string& fileName, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return false;
    bool ok = true;
    try {
        // A regular file's size sizes the buffer once and the bytes are read straight into
        // it (growing it chunk by chunk copies a large model several times); reading still
        // stops at the real end. Other files (a directory gives a huge "size") are read as
        // they come.
        struct stat info {};
        if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            bytes.resize(static_cast<std::size_t>(info.st_size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
        unsigned char chunk[16384];
        std::size_t got;
        while (!std::ferror(file) && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        ok = !std::ferror(file);
    } catch (const std::exception&) {  // no memory, or a size no buffer can have
        ok = false;
    }
    std::fclose(file);
    if (!ok) std::vector<unsigned char>().swap(bytes);
    return ok;
}
