/*
 * Reads a file from disk through stdio and refuses creation and writing. Load closes the previous
 * file first, and without an open file the other operations return 0 or false or do nothing.
 */
#include "sdk/sound/InterimFile.h"

#include "sdk/base/file/Interim.h"

namespace VostGameSDK4th::Base::Sound::Interim {

bool CFile::Create(const std::string&, bool) { return false; }

int CFile::Load(const std::string& path) {
  Close();
  file = std::fopen(File::Interim::ToSlashPath(path).c_str(), "rb");
  return file ? 1 : 0;
}

void CFile::Close() {
  if (file) std::fclose(file);
  file = nullptr;
}

// Counts whole items, not bytes: with 10 bytes left, asking for 4 items of 4 bytes returns 2.
unsigned CFile::Read(void* buffer, unsigned itemSize, unsigned itemCount) {
  if (!file || itemSize == 0 || itemCount == 0) return 0;
  return unsigned(std::fread(buffer, itemSize, itemCount, file));
}

unsigned CFile::Write(const void*, unsigned, unsigned) { return 0; }

// Measures by seeking to the end, then puts the read position back.
int CFile::GetSize() {
  if (!file) return 0;
  long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return int(size);
}

bool CFile::Seek(int offset, int origin) {
  if (!file || origin < 0 || origin > 2) return false;
  return std::fseek(file, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END) == 0;
}

int CFile::Tell() { return file ? int(std::ftell(file)) : 0; }

void CFile::Rewind() {
  if (file) std::rewind(file);
}

bool CFile::IsOpen() { return file != nullptr; }

CFile::~CFile() { Close(); }

}  // namespace VostGameSDK4th::Base::Sound::Interim
