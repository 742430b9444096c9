#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_FILE_BYTES_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_FILE_BYTES_H

#include <string>
#include <vector>

// Loads a whole file into bytes; false (and no bytes) when it cannot be opened or read.
// Every reader's file entry point loads its input through this and parses from memory.
bool qv_readFileBytes(const std::string& fileName, std::vector<unsigned char>& bytes);

#endif
