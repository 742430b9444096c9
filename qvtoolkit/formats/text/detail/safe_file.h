#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_SAFE_FILE_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_SAFE_FILE_H

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// A file written so that a failed write never costs the user the file that was there.
// The text goes to a new temporary file in the target's folder, which replaces the target
// (by rename) only when every write, the flush and the close succeeded; on any failure the
// temporary file is removed and the target is as it was. An existing target keeps its
// permission bits; a symbolic link is followed, so the file it names is replaced and the
// link stays. A target that exists but is not a regular file (a device such as /dev/null,
// a pipe) cannot be replaced and is written in place, still with every write checked; so
// is an existing file that may be written in a folder where no new file may be made (no
// write permission there), where a failed write then leaves the file cut short.
class qv_SafeFile {
public:
    qv_SafeFile() = default;
    ~qv_SafeFile();  // an uncommitted file is discarded
    qv_SafeFile(const qv_SafeFile&) = delete;
    qv_SafeFile& operator=(const qv_SafeFile&) = delete;

    // False when the file cannot be created (no such folder, no permission, the target
    // is a directory or a read-only file, a new file in a folder that is not writable);
    // nothing is then created or changed.
    bool open(const std::string& fileName);
    // Appends text; false once any write has failed (later writes then do nothing).
    bool write(std::string_view text);
    // Flushes, closes and puts the file in place; true only when all of it succeeded.
    bool commit();

private:
    bool openInPlace();  // the target itself, emptied
    void discard();

    std::FILE* file = nullptr;
    std::string target;
    std::string temporary;  // empty when writing in place
    bool failed = false;
};

// Opens `fileName` safely, lets `produce` write the text (it returns false to give up) and
// commits. True only when all was written and put in place; no exception escapes (a text
// too large for memory gives false and leaves the target as it was).
bool qv_writeFileSafely(const std::string& fileName, const std::function<bool(qv_SafeFile&)>& produce);

#endif
