// Rewriting a file so that a failure at any step leaves the previous file whole.
#pragma once

#include <cstdint>
#include <string>

namespace VostGameSDK4th::Base::File {

// Writes the bytes to a new temporary file beside path (a name of its own for every write, so
// writers in several processes never meet), flushes it and renames it over path. A symbolic link
// at path is replaced by the file, never written through, and the log says so. On failure the
// last error says why.
bool WriteFileReplacing(const std::string& path, const void* data, uint32_t size);

// The process whose WriteFileReplacing made the temporary file `name` (a name alone, without
// its folder); false for any other name.
bool ReadTemporaryFileName(const std::string& name, unsigned long& process);

// Deletes the temporary files that writers of other processes left in the folder when they were
// killed mid-write (the names WriteFileReplacing gives, of a process id not this one's); other
// files stay. Only for a folder no other running process writes into.
void RemoveStaleTemporaryFiles(const std::string& folder);

}  // namespace VostGameSDK4th::Base::File
