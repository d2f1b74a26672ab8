#include "sdk/base/file/Archive.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/file/Zip.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

namespace VostGameSDK4th::Base::File {
namespace {

// A block is never much larger than what it decodes to: anything larger is refused by its size,
// before a byte of it is read.
constexpr uint64_t kMaxBlockBytes = CArchive::kMaxDecodedBytes + CArchive::kMaxDecodedBytes / 16;

// The player's files that are there but could be neither read nor kept aside: this process never
// writes over them. Never destroyed: static objects still save while the process exits.
struct KeptFiles {
  std::mutex lock;
  std::set<std::string> paths;
  bool playerTold = false;       // of a file kept from saves
  bool playerToldSaves = false;  // of a save that could not be written
};
KeptFiles& Kept() {
  static auto* kept = new KeptFiles;
  return *kept;
}

bool IsKept(const std::string& path) {
  KeptFiles& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  return kept.paths.count(path) != 0;
}

// The player's warning of a kind, shown the first time only in a run.
void TellPlayerOnce(bool KeptFiles::*told, const std::string& text) {
  KeptFiles& kept = Kept();
  {
    std::lock_guard<std::mutex> guard(kept.lock);
    if (std::exchange(kept.*told, true)) return;
  }
  MessageBoxA(nullptr, text.c_str(), "警告", MB_OK | MB_ICONWARNING);
}

// Keeps the file from later saves and tells the player, the first time only.
void Keep(const std::string& path) {
  {
    KeptFiles& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    kept.paths.insert(path);
  }
  TellPlayerOnce(&KeptFiles::playerTold,
                 "セーブデータを読み込めず、退避もできません。\n" + VostReadablePath(path) +
                     "\nこのファイルには保存せずにゲームを続けます。");
}

// Why a save could not be written, from the error of the write.
std::string WhyNotSaved(const std::string& path, DWORD error) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "同じ名前のフォルダーがある";
  switch (error) {
    case ERROR_DISK_FULL: return "ディスクの空きが足りない";
    case ERROR_ACCESS_DENIED: return "書き込みが許可されていない";
    case ERROR_WRITE_PROTECT: return "読み取り専用のディスク";
    default: return FormatString("書き込めない(エラー%lu)", static_cast<unsigned long>(error));
  }
}

// A save that could not be written is logged every time and told to the player once a run, with
// its folder and why: a save that fails at every exit would otherwise lose every session unseen.
void TellNotSaved(const std::string& path) {
  const std::string reason = WhyNotSaved(path, GetLastError());
  DebugLog("CArchive::Save() 保存できない[%s][%s]", VostReadablePath(path).c_str(), reason.c_str());
  std::string folder, name;
  SplitDirectoryAndName(path, folder, name);
  TellPlayerOnce(&KeptFiles::playerToldSaves,
                 "セーブデータを保存できません(" + reason + ")。\n" + VostReadablePath(folder) + "\n保存されなかった内容は次回に引き継がれません。");
}

// Why a file that did not open cannot be loaded: empty when there is nothing to load (no such
// file, or a folder in its place: nothing to keep aside).
std::string WhyNotOpened(const std::string& path) {
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ? error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                            : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return "";
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE)) return "通常のファイルでない";
  return FormatString("開けない(エラー%lu)", static_cast<unsigned long>(error));
}

}  // namespace

CArchive::CArchive(bool storing) { SetStoring(storing); }

void CArchive::Clear() {
  m_Storing = true;
  m_Position = 0;
  m_Buffer.clear();
}

void CArchive::SetStoring(bool storing) {
  m_Storing = storing;
  m_Position = storing ? static_cast<unsigned>(m_Buffer.size()) : 0;
}

bool CArchive::IsStoring() { return m_Storing; }

bool CArchive::IsLoading() { return !m_Storing; }

bool CArchive::_HasUnread(uint64_t n) const { return uint64_t(m_Position) + n <= m_Buffer.size(); }

IArchive& CArchive::SerializeBytes(void* data, unsigned count) {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  if (m_Storing) {
    m_Buffer.insert(m_Buffer.end(), bytes, bytes + count);
  } else if (_HasUnread(count)) {
    if (count) std::memcpy(bytes, m_Buffer.data() + m_Position, count);
    m_Position += count;
  } else if (count) {
    std::memset(bytes, 0, count);
  }
  return *this;
}

template <typename T>
IArchive& CArchive::_SerializeValue(T& value) {
  return SerializeBytes(&value, sizeof(T));
}

IArchive& CArchive::SerializeString(std::string& value) {
  uint32_t length = static_cast<uint32_t>(value.size());
  _SerializeValue(length);
  if (m_Storing) return SerializeBytes(value.data(), length);
  // A length beyond the bytes that remain reads as an empty string, without allocating.
  value.clear();
  if (length == 0 || !_HasUnread(length)) return *this;
  const char* text = reinterpret_cast<const char*>(m_Buffer.data() + m_Position);
  value.assign(text, strnlen(text, length));
  m_Position += length;
  return *this;
}

IArchive& CArchive::Serialize16(void* value) { return SerializeBytes(value, 16); }
IArchive& CArchive::SerializeInt64(int64_t& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeDouble(double& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeUInt64(uint64_t& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeBool(bool& value) {
  uint8_t byte = value ? 1 : 0;
  _SerializeValue(byte);
  value = byte != 0;
  return *this;
}
IArchive& CArchive::SerializeLongDouble(long double& value) {
  double stored = static_cast<double>(value);
  _SerializeValue(stored);
  value = stored;
  return *this;
}
IArchive& CArchive::SerializeULong(uint32_t& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeUChar(unsigned char& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeUShort(unsigned short& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeInt(int& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeTime(int64_t& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeFloat(float& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeUInt(unsigned& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeLong(int32_t& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeShort(short& value) { return _SerializeValue(value); }
IArchive& CArchive::SerializeChar(char& value) { return _SerializeValue(value); }

IArchive& CArchive::SerializeObject(ISerialize* object) {
  if (object) object->Serialize(this);
  return *this;
}

IArchive& CArchive::SerializeArchive(IArchive* other) {
  std::vector<uint8_t>& bytes = *other->GetBuffer();
  if (m_Storing) {
    uint32_t count = static_cast<uint32_t>(bytes.size());
    _SerializeValue(count);
    return SerializeBytes(bytes.data(), count);
  }
  const bool otherStoring = other->IsStoring();
  other->Clear();
  other->SetStoring(otherStoring);
  uint32_t count = 0;
  _SerializeValue(count);
  // A count beyond the bytes that remain gives an empty archive rather than gigabytes of zeros.
  if (!_HasUnread(count)) return *this;
  bytes.assign(m_Buffer.begin() + m_Position, m_Buffer.begin() + m_Position + count);
  m_Position += count;
  return *this;
}

void CArchive::Copy(IArchive* other) {
  Clear();
  m_Buffer = *other->GetBuffer();
  SetStoring(other->IsStoring());
  m_Position = other->GetPosition();
}

std::vector<uint8_t>* CArchive::GetBuffer() { return &m_Buffer; }

unsigned CArchive::GetPosition() { return m_Position; }

bool CArchive::EncodeBlock(std::vector<uint8_t>& block) {
  CZip zip;
  zip.m_pCompressSource = m_Buffer.data();
  zip.m_CompressSourceSize = static_cast<uint32_t>(m_Buffer.size());
  if (m_Buffer.size() > UINT32_MAX || !zip.Compress()) return false;
  block.assign(zip.m_pCompressed, zip.m_pCompressed + zip.m_CompressedSize);
  return true;
}

bool CArchive::DecodeBlock(std::vector<uint8_t>& block) { return _Decode(block).empty(); }

std::string CArchive::_Decode(std::vector<uint8_t>& block) {
  m_Buffer.clear();
  CZip zip;
  if (block.size() > UINT32_MAX) return "4GB以上";
  zip.SetSource(block.data(), static_cast<uint32_t>(block.size()));
  if (zip.Decompress(kMaxDecodedBytes)) {
    m_Buffer.assign(zip.m_pDecoded, zip.m_pDecoded + zip.m_DecodedSize);
    return {};
  }
  // The block is unscrambled now: its size field, the last four bytes, reads as stored.
  uint32_t claimed = 0;
  if (block.size() >= sizeof claimed) std::memcpy(&claimed, block.data() + block.size() - sizeof claimed, sizeof claimed);
  char reason[96];
  if (claimed > kMaxDecodedBytes)
    std::snprintf(reason, sizeof reason, "展開後%uバイトが上限%uバイトを超える", claimed, kMaxDecodedBytes);
  else
    std::snprintf(reason, sizeof reason, "圧縮データが壊れている(%uバイト)", static_cast<unsigned>(block.size()));
  return reason;
}

// A loose file only: no archive lookup. The mode survives; the buffer is empty on failure.
bool CArchive::Load(const std::string& path) {
  bool loaded = false;
  _Load(path, loaded);
  return loaded;
}

std::string CArchive::_Load(const std::string& path, bool& loaded) {
  const bool storing = m_Storing;
  Clear();
  CFileWin32 file;
  loaded = false;
  // Nothing to load is left in storing mode.
  if (!file.Open(path)) return WhyNotOpened(path);
  const std::string reason = _ReadBlock(file);
  loaded = reason.empty();
  if (!loaded) Clear();
  SetStoring(storing);
  return reason;
}

// Refused by its size before a byte is read (the size read whole: a file past 4 GB is no small one).
std::string CArchive::_ReadBlock(CFileWin32& file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.m_hFile, &size)) return "読めない";
  const uint64_t bytes = static_cast<uint64_t>(size.QuadPart);
  if (bytes > kMaxBlockBytes)
    return FormatString("%lluバイトが上限%lluバイトを超える", static_cast<unsigned long long>(bytes),
                        static_cast<unsigned long long>(kMaxBlockBytes));
  std::vector<uint8_t> block(static_cast<size_t>(bytes));
  if (!file.Read(block.data(), static_cast<uint32_t>(bytes))) return "読めない";
  return _Decode(block);
}

bool CArchive::LoadSaved(const std::string& path) {
  bool loaded = false;
  const std::string reason = _Load(path, loaded);
  if (loaded || reason.empty()) return loaded;
  const std::string aside = path + ".damaged";
  if (MoveFileExA(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING))
    DebugLog("CArchive::LoadSaved() 読み込めないため%sとして退避[%s][%s]", VostReadablePath(aside).c_str(),
             VostReadablePath(path).c_str(), reason.c_str());
  else {
    DebugLog("CArchive::LoadSaved() 読み込めず退避もできない[%s][%s]", VostReadablePath(path).c_str(), reason.c_str());
    Keep(path);
  }
  return false;
}

// Compresses first, then replaces the file in one rename: the previous file survives any failure.
bool CArchive::Save(const std::string& path) {
  if (IsKept(path)) {
    DebugLog("CArchive::Save() 読み込めず退避もできなかったファイルには保存しない[%s]", VostReadablePath(path).c_str());
    return false;
  }
  std::string folder, name;
  SplitDirectoryAndName(path, folder, name);
  if (!folder.empty()) CreateDirectoryRecursive(folder);
  std::vector<uint8_t> block;
  if (!EncodeBlock(block)) return false;
  if (WriteFileReplacing(path, block.data(), static_cast<uint32_t>(block.size()))) return true;
  TellNotSaved(path);
  return false;
}

}  // namespace VostGameSDK4th::Base::File
