// Picture files read and decoded on a worker thread ahead of the picture loads that need them: a
// load (CTextureMulti::CreateFromFile) takes a picture read ahead instead of reading its file, so
// only the tiles are made on the loading thread. With a shared maker, the loading thread makes the
// shared pictures of what was read a few at a time (MakeShared) and holds them, so loads that share
// them (CTextureMulti::CreateSharedFromFile) make nothing; with the maker's form, the worker also
// converts each picture into its tiles' memory (dropping the decoded one), so making a picture on
// the loading thread is making its tile objects. Only a shortcut: a file that cannot be read ahead
// is read at its load as without it, and whatever no load took is dropped.
#pragma once

#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CPicturePrefetch {
 public:
  using Picture = std::unique_ptr<Graphics2D::IImageFile>;
  // Reads and decodes one file; null when it cannot.
  using Reader = std::function<Picture(const std::string& fileName)>;
  // Makes the picture of the file as its loads share it (CTextureMulti::CreateSharedFromFile).
  using SharedMaker = std::function<bool(CTextureMulti& picture, const std::string& fileName)>;
  // What a load gets for a file: the decoded picture, or its tiles converted ahead (then without
  // the picture); neither when it cannot be read.
  struct ReadAhead {
    Picture image;
    std::unique_ptr<CTextureMulti::PreparedTiles> tiles;
  };

  CPicturePrefetch();
  // Waits for the file being read, if any: the worker thread never outlives the prefetch.
  ~CPicturePrefetch();
  CPicturePrefetch(const CPicturePrefetch&) = delete;
  CPicturePrefetch& operator=(const CPicturePrefetch&) = delete;

  // ReadPicture unless set (before the first Add).
  void SetReader(Reader reader);
  // Queues the files behind those queued and not dropped; a file already queued, read, or held by
  // a shared picture (which its loads take instead of reading it) is not queued again.
  void Add(const std::vector<std::string>& fileNames);
  // Every file queued has been read or found unreadable.
  bool IsDone();
  // Forgets the files not yet read and drops the pictures no load took, and the shared pictures
  // made ahead (their tiles live on in the pictures that share them).
  void Drop();

  // None until set; set before the first Add.
  void SetSharedMaker(SharedMaker maker);
  // The format and pool the shared maker's pictures take (without a colour key): what the worker
  // converts the pictures it reads into. None until set; set before the first Add. Pictures
  // converted for another form or device are read again at their load.
  void SetSharedForm(D3DFORMAT format, D3DPOOL pool);
  // On the thread that owns the device: shared pictures made of the pictures read so far, one after
  // another until `budgetMicroseconds` have passed (at least one a call), held until Drop. True,
  // making nothing, once every file queued has been read and made (without a maker: IsDone).
  bool MakeShared(int64_t budgetMicroseconds);

  // What a live prefetch read ahead for the file, taken out of it; else the file read now.
  static ReadAhead TakeOrRead(const std::string& fileName);
  // The file read and decoded now; null when it cannot be opened.
  static Picture ReadPicture(const std::string& fileName);

 private:
  void _Work();
  void _Stop();
  ReadAhead _Take(const std::string& fileName);
  // The picture converted into its tiles when a form is set; on the worker, without the lock.
  static ReadAhead _Prepare(Picture picture, const std::optional<CTextureMulti::TilePlan>& plan);
  bool _Knows(const std::string& fileName);
  // The next file read and not made yet, taken off the list; empty when there is none.
  std::string _NextToMake();

  Reader m_Reader;
  std::mutex m_Lock;
  std::condition_variable m_Wake;
  std::deque<std::string> m_Queued;
  std::map<std::string, ReadAhead> m_Read;
  std::deque<std::string> m_ToMake;  // files read, in order, whose shared pictures are not made
  std::string m_Reading;       // the file the worker reads, empty while it waits
  uint64_t m_Generation = 0;   // advanced by Drop: a picture read before it is not kept
  bool m_Stopping = false;
  std::thread m_Worker;  // started by the first Add
  SharedMaker m_SharedMaker;
  std::optional<std::pair<D3DFORMAT, D3DPOOL>> m_SharedForm;  // only on the loading thread
  // The shared form's tiles on the loading thread's device, as of the last Add.
  std::optional<CTextureMulti::TilePlan> m_Plan;
  // Only on the loading thread (MakeShared, Drop); released without m_Lock, which is taken inside
  // the device's lock.
  std::vector<std::unique_ptr<CTextureMulti>> m_Made;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
