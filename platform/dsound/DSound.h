// DirectSound: the device, primary and secondary buffers and their notify interface,
// mixed in software and played through SDL audio.
#pragma once

#include "platform/win32/WinTypes.h"

// PCM wave format as the sound files and DirectSound describe it (18 bytes, packed).
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  // Must equal nSamplesPerSec * nBlockAlign or IsPlayableFormat refuses the format: 44100 Hz in
  // 4-byte frames gives 176400.
  DWORD nAvgBytesPerSec;
  // Bytes in one frame, a sample for each channel: 2 channels of 16 bits make 4. Cursor positions
  // are converted between bytes and frames with it.
  WORD nBlockAlign;
  WORD wBitsPerSample;
  // Not looked at by IsPlayableFormat, so a plain PCM format passes whatever stands here.
  WORD cbSize;
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Results
#define DS_OK S_OK
#define DSERR_ALLOCATED static_cast<HRESULT>(0x8878000Au)
#define DSERR_CONTROLUNAVAIL static_cast<HRESULT>(0x8878001Eu)
// Shares its value with the general COM code, so a caller cannot tell the two apart; the same goes
// for the other names defined through an E_ constant.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL static_cast<HRESULT>(0x88780032u)
#define DSERR_GENERIC E_FAIL
// Returned when a buffer is created before any cooperative level is set, or when the primary
// buffer's format is set below DSSCL_PRIORITY.
#define DSERR_PRIOLEVELNEEDED static_cast<HRESULT>(0x88780046u)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT static_cast<HRESULT>(0x88780064u)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER static_cast<HRESULT>(0x88780078u)
#define DSERR_ALREADYINITIALIZED static_cast<HRESULT>(0x88780082u)
#define DSERR_NOAGGREGATION static_cast<HRESULT>(0x80040110u)
// Lock and Play keep returning this until Restore succeeds.
#define DSERR_BUFFERLOST static_cast<HRESULT>(0x88780096u)
#define DSERR_OTHERAPPHASPRIO static_cast<HRESULT>(0x887800A0u)
#define DSERR_UNINITIALIZED static_cast<HRESULT>(0x887800AAu)
#define DSERR_NOINTERFACE E_NOINTERFACE

// Cooperative levels
inline constexpr DWORD DSSCL_NORMAL = 1;
// The levels are compared with < and >, so their numeric order matters and not just their being
// distinct.
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
// SetCooperativeLevel answers this one with DSERR_UNSUPPORTED, since the output is always mixed.
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Device caps flags
inline constexpr DWORD DSCAPS_PRIMARYMONO = 0x1;
inline constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
inline constexpr DWORD DSCAPS_PRIMARY8BIT = 0x4;
inline constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;
inline constexpr DWORD DSCAPS_CONTINUOUSRATE = 0x10;
inline constexpr DWORD DSCAPS_EMULDRIVER = 0x20;
inline constexpr DWORD DSCAPS_SECONDARYMONO = 0x100;
inline constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x200;
inline constexpr DWORD DSCAPS_SECONDARY8BIT = 0x400;
inline constexpr DWORD DSCAPS_SECONDARY16BIT = 0x800;

// Buffer caps flags
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr DWORD DSBCAPS_STATIC = 0x2;
// Asking for this together with DSBCAPS_LOCSOFTWARE is an invalid parameter; either one alone is
// accepted.
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x4;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x10;
// This and the pan and volume flags are fixed at creation: the matching getter and setter return
// DSERR_CONTROLUNAVAIL on a buffer made without them.
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
// A buffer made without this flag does not offer IDirectSoundNotify when queried for it.
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
inline constexpr DWORD DSBCAPS_CTRLFX = 0x200;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x4000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
inline constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;
// Play accepts a non-zero priority only on buffers created with this flag.
inline constexpr DWORD DSBCAPS_LOCDEFER = 0x40000;

// Required when playing the primary buffer; optional for secondary ones.
inline constexpr DWORD DSBPLAY_LOOPING = 0x1;

inline constexpr DWORD DSBSTATUS_PLAYING = 0x1;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
// Reported only together with DSBSTATUS_PLAYING, so a stopped buffer never shows it.
inline constexpr DWORD DSBSTATUS_LOOPING = 0x4;

// Lock then ignores the caller's offset. Combined with DSBLOCK_ENTIREBUFFER it locks the whole
// ring from the write cursor: with 1000 bytes and the cursor at 600, the parts are 400 and 600
// bytes.
inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

// In hundredths of a decibel, so -10000 is 100 dB down and 0 leaves the data at full level.
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;
// Not a rate: SetFrequency swaps it for the format's own rate before checking the range, which 0
// would fail.
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;
// As large as the biggest playable frame, 2 channels of 16 bits, so a secondary buffer holds at
// least one whole frame.
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// The size DirectSound expects in DSBUFFERDESC::dwSize from 32-bit callers; the
// 64-bit layout is larger and accepted too.
inline constexpr DWORD DSBUFFERDESC_SIZE32 = 36;
// Equals the 24 DWORD fields of DSCAPS. GetCaps wants exactly this value, so adding a field means
// changing both.
inline constexpr DWORD DSCAPS_SIZE = 96;

struct DSCAPS {
  // Filled in by the caller before GetCaps; the other fields are output.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMinSecondarySampleRate;
  DWORD dwMaxSecondarySampleRate;
  DWORD dwPrimaryBuffers;
  DWORD dwMaxHwMixingAllBuffers;
  DWORD dwMaxHwMixingStaticBuffers;
  DWORD dwMaxHwMixingStreamingBuffers;
  DWORD dwFreeHwMixingAllBuffers;
  DWORD dwFreeHwMixingStaticBuffers;
  DWORD dwFreeHwMixingStreamingBuffers;
  DWORD dwMaxHw3DAllBuffers;
  DWORD dwMaxHw3DStaticBuffers;
  DWORD dwMaxHw3DStreamingBuffers;
  DWORD dwFreeHw3DAllBuffers;
  DWORD dwFreeHw3DStaticBuffers;
  DWORD dwFreeHw3DStreamingBuffers;
  DWORD dwTotalHwMemBytes;
  DWORD dwFreeHwMemBytes;
  DWORD dwMaxContigFreeHwMemBytes;
  DWORD dwUnlockTransferRateHwBuffers;
  DWORD dwPlayCpuOverheadSwBuffers;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
typedef DSCAPS* LPDSCAPS;

struct DSBUFFERDESC {
  // At least DSBUFFERDESC_SIZE32: four DWORDs, a 4-byte pointer and a 16-byte GUID make 36. With
  // 8-byte pointers the same fields take 40.
  DWORD dwSize;
  DWORD dwFlags;
  // Zero for the primary buffer, which has no data of its own.
  DWORD dwBufferBytes;
  DWORD dwReserved;
  // Null for the primary buffer and required for a secondary one. The buffer keeps a copy of the
  // format, so the caller's may go away after creation.
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct DSBPOSITIONNOTIFY {
  DWORD dwOffset;
  HANDLE hEventNotify;
};

inline constexpr GUID CLSID_DirectSound = {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // part2 may be null; the lock then ends at the buffer's end, and bytes1 can be less than was
  // asked for.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                       DWORD* bytes2, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  // part1 must be the pointer Lock returned, as that is how the lock is found again.
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  // Brings back the memory but not the sound: the data is zeroed and has to be written again.
  virtual HRESULT Restore() = 0;

 protected:
  // Protected and not virtual, so nobody can delete through the interface; objects go away through
  // Release.
  ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSoundNotify : IUnknown {
  virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;

 protected:
  ~IDirectSoundNotify() = default;
};
typedef IDirectSoundNotify* LPDIRECTSOUNDNOTIFY;

// Calls have a fixed order: Initialize, then SetCooperativeLevel, then CreateSoundBuffer.
// DirectSoundCreate does the first step itself.
struct IDirectSound : IUnknown {
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
  virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT Initialize(const GUID* device) = 0;

 protected:
  ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

// A device on the default output, initialised.
HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* out, LPUNKNOWN outer);

// Registers the DirectSound class with CoCreateInstance; every user of this header runs it
// once at start-up, so the class is there whenever the library is linked.
bool VostRegisterDirectSoundClass();
inline const bool kDirectSoundClassRegistered = VostRegisterDirectSoundClass();
