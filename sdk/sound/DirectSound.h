// The DirectSound device of each application window, the registry that finds it by window,
// and the process-wide settings every secondary buffer is created with.
#pragma once

#include "platform/dsound/DSound.h"
#include "sdk/sound/SoundRuntime.h"

#include <memory>
#include <vector>

namespace VostGameSDK4th::Base::Sound {

class CDirectSoundPrimaryBuffer;

// Holds no settings itself. The arrow operator leads to the one shared _InnerConfig, so all
// objects of this class see the same values.
class CDirectSoundConfig {
 public:
  class _InnerConfig {
   public:
    virtual ~_InnerConfig() = default;
    bool panControl = true;
    bool frequencyControl = false;
    bool globalFocus = true;
    // Overwritten from the device's capabilities each time a CDirectSound gets that far in
    // _Initialize.
    bool hardware = false;
  };
  virtual ~CDirectSoundConfig() = default;
  _InnerConfig* operator->() const;
};

CDirectSoundConfig::_InnerConfig* GetDirectSoundConfig();

// Owns the interface and primary buffer of one window. Copying is deleted because two objects
// would release the same interface.
class CDirectSound {
 public:
  explicit CDirectSound(HWND window);
  CDirectSound(const CDirectSound&) = delete;
  CDirectSound& operator=(const CDirectSound&) = delete;
  virtual ~CDirectSound();

  bool _Initialize();
  void _Finalize();
  bool _CreatePrimaryBuffer();
  void _ReleasePrimaryBuffer();

  HWND GetWindow() const { return window; }
  IDirectSound* GetDirectSound() const { return m_DirectSound; }
  // Null when the device had to settle for DSSCL_NORMAL.
  CDirectSoundPrimaryBuffer* GetPrimaryBuffer() const { return m_PrimaryBuffer.get(); }

 private:
  HWND window;
  IDirectSound* m_DirectSound = nullptr;
  DSCAPS m_Caps{};
  std::unique_ptr<CDirectSoundPrimaryBuffer> m_PrimaryBuffer;
  bool m_ComInitialized = false;

 public:
  // True at either cooperative level, so it does not promise a primary buffer.
  bool initialized = false;
};

class CDirectSoundManager {
 public:
  static CDirectSoundManager* GetInstance();
  bool Initialize(HWND window);
  void Finalize(HWND window);
  CDirectSound* Find(HWND window);
 private:
  friend class StaticInstance<CDirectSoundManager>;
  // Constructor and destructor are private, which leaves creating and destroying the manager to
  // StaticInstance.
  ~CDirectSoundManager();
  CDirectSoundManager() = default;
  std::vector<std::unique_ptr<CDirectSound>>::iterator _FindDevice(HWND window);
  // Holds at most one device for each window, and is read and changed under `lock`.
  std::vector<std::unique_ptr<CDirectSound>> m_Devices;
  CCriticalSection lock;
};

// Ties a window's device to the lifetime of this object. A copy would finalise the same window a
// second time, so copying is deleted.
class CDirectSoundFrame {
 public:
  explicit CDirectSoundFrame(HWND window);
  CDirectSoundFrame(const CDirectSoundFrame&) = delete;
  CDirectSoundFrame& operator=(const CDirectSoundFrame&) = delete;
  virtual ~CDirectSoundFrame();

 private:
  HWND window;
};

}  // namespace VostGameSDK4th::Base::Sound
