// Serialisation: one Serialize routine per record both stores and loads, through an archive
// whose bytes are the values' little-endian images in visit order, saved as one compressed block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VostGameSDK4th::Base::File {

class CFileWin32;
class IArchive;

class ISerialize {
 public:
  virtual void Serialize(IArchive* archive) = 0;
  virtual ~ISerialize() = default;
};

class IArchive {
 public:
  virtual void Clear() = 0;
  virtual bool Load(const std::string& path) = 0;
  virtual bool Save(const std::string& path) = 0;
  virtual void SetStoring(bool storing) = 0;
  virtual bool IsStoring() = 0;
  virtual bool IsLoading() = 0;
  virtual IArchive& SerializeString(std::string& value) = 0;
  // The 16 bytes at value (a time record, an identifier).
  virtual IArchive& Serialize16(void* value) = 0;
  virtual IArchive& SerializeInt64(int64_t& value) = 0;
  virtual IArchive& SerializeDouble(double& value) = 0;
  virtual IArchive& SerializeUInt64(uint64_t& value) = 0;
  // Stored as an 8-byte double, whatever the width of long double here.
  virtual IArchive& SerializeLongDouble(long double& value) = 0;
  virtual IArchive& SerializeBool(bool& value) = 0;
  // The 32-bit long of the stored format.
  virtual IArchive& SerializeULong(uint32_t& value) = 0;
  virtual IArchive& SerializeUChar(unsigned char& value) = 0;
  virtual IArchive& SerializeUShort(unsigned short& value) = 0;
  virtual IArchive& SerializeInt(int& value) = 0;
  // An 8-byte time value (seconds since 1970).
  virtual IArchive& SerializeTime(int64_t& value) = 0;
  virtual IArchive& SerializeFloat(float& value) = 0;
  virtual IArchive& SerializeUInt(unsigned& value) = 0;
  virtual IArchive& SerializeLong(int32_t& value) = 0;
  virtual IArchive& SerializeShort(short& value) = 0;
  virtual IArchive& SerializeChar(char& value) = 0;
  virtual IArchive& SerializeObject(ISerialize* object) = 0;
  virtual IArchive& SerializeArchive(IArchive* other) = 0;
  virtual IArchive& SerializeBytes(void* data, unsigned count) = 0;
  virtual void Copy(IArchive* other) = 0;
  virtual std::vector<uint8_t>* GetBuffer() = 0;
  virtual unsigned GetPosition() = 0;
  virtual ~IArchive() = default;
};

class CArchive : public IArchive {
 public:
  // Save records stay far below this: a block whose size field claims more is refused, so that
  // a damaged or hostile file cannot make the game allocate gigabytes.
  static constexpr uint32_t kMaxDecodedBytes = 8u << 20;

  explicit CArchive(bool storing);

  void Clear() override;
  bool Load(const std::string& path) override;
  bool Save(const std::string& path) override;
  void SetStoring(bool storing) override;
  bool IsStoring() override;
  bool IsLoading() override;
  IArchive& SerializeString(std::string& value) override;
  IArchive& Serialize16(void* value) override;
  IArchive& SerializeInt64(int64_t& value) override;
  IArchive& SerializeDouble(double& value) override;
  IArchive& SerializeUInt64(uint64_t& value) override;
  IArchive& SerializeLongDouble(long double& value) override;
  IArchive& SerializeBool(bool& value) override;
  IArchive& SerializeULong(uint32_t& value) override;
  IArchive& SerializeUChar(unsigned char& value) override;
  IArchive& SerializeUShort(unsigned short& value) override;
  IArchive& SerializeInt(int& value) override;
  IArchive& SerializeTime(int64_t& value) override;
  IArchive& SerializeFloat(float& value) override;
  IArchive& SerializeUInt(unsigned& value) override;
  IArchive& SerializeLong(int32_t& value) override;
  IArchive& SerializeShort(short& value) override;
  IArchive& SerializeChar(char& value) override;
  IArchive& SerializeObject(ISerialize* object) override;
  IArchive& SerializeArchive(IArchive* other) override;
  IArchive& SerializeBytes(void* data, unsigned count) override;
  void Copy(IArchive* other) override;
  std::vector<uint8_t>* GetBuffer() override;
  unsigned GetPosition() override;

  // Load for the player's own files: one that is there but does not load is renamed to path +
  // ".damaged" (replacing an older one), so that no later save overwrites it, and logged with the
  // reason. A missing file is no damage. One that cannot be renamed either is logged, the player
  // told (once a run), and Save refuses its path from then on.
  bool LoadSaved(const std::string& path);

  // The buffer as one compressed block (what Save writes); false for an empty buffer.
  bool EncodeBlock(std::vector<uint8_t>& block);
  // Replaces the buffer with the decoded bytes of a block (what Load reads); the block is
  // unscrambled in place. On failure the buffer is left empty.
  bool DecodeBlock(std::vector<uint8_t>& block);

 private:
  template <typename T>
  IArchive& _SerializeValue(T& value);
  // In loading mode: true and the bytes still unread when at least n remain.
  bool _HasUnread(uint64_t n) const;
  // Load and DecodeBlock, saying why they failed: empty when they did not, and for a missing file.
  std::string _Load(const std::string& path, bool& loaded);
  std::string _Decode(std::vector<uint8_t>& block);
  std::string _ReadBlock(CFileWin32& file);

  bool m_Storing = true;
  std::vector<uint8_t> m_Buffer;
  unsigned m_Position = 0;
};

}  // namespace VostGameSDK4th::Base::File
