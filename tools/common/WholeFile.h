// A whole file read in one sized read: stream iterators read a byte at a time, slow on the demo
// data's pictures and archives, and slower still in an instrumented build.
#pragma once

#include <filesystem>
#include <fstream>
#include <ios>

namespace VostGameSDK4th::Tools {

// The bytes of a regular file into `bytes` (a std::string or a vector of a byte type); false
// when it cannot be opened or read whole.
template <class Bytes>
bool ReadWholeFile(const std::filesystem::path& path, Bytes& bytes) {
  // A folder opens, and may report any size.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return false;
  bytes.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  return in.gcount() == size;
}

}  // namespace VostGameSDK4th::Tools
