// The DirectShow interfaces the movie layer uses: media types, samples, filters and pins, and the
// video renderer base class a program derives its own renderer from.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/gdi/Gdi.h"

#include <vector>

// Counts units of 100 nanoseconds: half a second is 5000000.
typedef LONGLONG REFERENCE_TIME;
// Seconds, with fractions; FrameSample multiplies by 1e7 to get a REFERENCE_TIME.
typedef double REFTIME;

inline constexpr GUID FORMAT_VideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID MEDIATYPE_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIATYPE_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIASUBTYPE_RGB24 = {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID CLSID_DSoundRender = {0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
inline constexpr GUID CLSID_TextureRenderer = {0x71771540, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
// The interface ids here share all but their first field, and IID_IPin and IID_IEnumPins differ
// only in its last digit, 1 against 2; one wrong digit can name another interface.
inline constexpr GUID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IEnumPins = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaSample = {0x56A8689A, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Describes a stream's data: formattype tells how to read the block of cbFormat bytes at pbFormat.
// A plain copy of the struct copies the pointer and not the block, so both copies then depend on
// the same memory.
struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

// The format block that goes with FORMAT_VideoInfo. The sign of the height in bmiHeader gives the
// row order: positive is bottom-up, negative top-down.
struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  // In 100-nanosecond units, so 25 frames a second is 400000.
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};

// A media type that owns a copy of its format block.
class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  // A member-by-member copy would leave pbFormat pointing into the other object's m_Format, so
  // copying and assigning need code of their own.
  CMediaType(const CMediaType& other);
  CMediaType& operator=(const CMediaType& other);
  // Frees the block with m_Format; pUnk is a raw pointer, which this does not release.
  ~CMediaType() = default;

  const GUID* Type() const { return &majortype; }
  const GUID* Subtype() const { return &subtype; }
  const GUID* FormatType() const { return &formattype; }
  void SetType(const GUID* type) { majortype = *type; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  void SetFormatType(const GUID* type) { formattype = *type; }
  // The block stays the object's own: the pointer ends with the object, and a new SetFormat may
  // move it.
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // Copies `length` bytes as the format block.
  BOOL SetFormat(const BYTE* format, ULONG length);

 private:
  std::vector<BYTE> m_Format;
};

namespace vost::dshow {
// The type of bottom-up 24-bit RGB video rows of the given size (a negative height: top-down).
CMediaType Rgb24VideoType(LONG width, LONG height);
}  // namespace vost::dshow

// One piece of media with its time. GetPointer lends the sample's buffer and makes no copy, so a
// reader must hold the sample while it uses the bytes.
struct IMediaSample : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) = 0;
  virtual long STDMETHODCALLTYPE GetSize() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
  virtual long STDMETHODCALLTYPE GetActualDataLength() = 0;
};

struct IPin;
struct IEnumPins;

struct IBaseFilter : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) = 0;
};

// Declares fewer methods than the Windows interface of that name, whose first own method is
// Connect, so its vtable slots differ and the two kinds of object cannot stand in for each other.
struct IPin : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) = 0;
};

struct IEnumPins : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};

// The cast turns the unsigned value into a negative HRESULT, since the top bit is set, and FAILED
// tests for exactly that.
#define VFW_E_NOT_CONNECTED static_cast<HRESULT>(0x80040209u)
#define VFW_E_ALREADY_CONNECTED static_cast<HRESULT>(0x80040204u)
#define VFW_E_TYPE_NOT_ACCEPTED static_cast<HRESULT>(0x8004022Au)
#define VFW_E_NOT_FOUND static_cast<HRESULT>(0x80040216u)
#define VFW_E_CANNOT_RENDER static_cast<HRESULT>(0x80040218u)
#define VFW_E_UNKNOWN_FILE_TYPE static_cast<HRESULT>(0x80040240u)
#define VFW_E_UNSUPPORTED_STREAM static_cast<HRESULT>(0x80040265u)
#define VFW_E_FILE_TOO_SHORT static_cast<HRESULT>(0x8004024Au)
#define VFW_E_INVALID_FILE_FORMAT static_cast<HRESULT>(0x8004022Fu)

inline constexpr GUID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaPosition = {0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

typedef long OAFilterState;
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
// Reported by FilterGraph once the data has ended; put_CurrentPosition arms it again.
#define EC_COMPLETE 0x01

struct IFilterGraph : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) = 0;
};

struct IGraphBuilder : public IFilterGraph {
  virtual HRESULT STDMETHODCALLTYPE Connect(IPin* out, IPin* in) = 0;
  virtual HRESULT STDMETHODCALLTYPE Render(IPin* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR fileName, LPCWSTR filterName, IBaseFilter** filter) = 0;
};

struct IMediaControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Run() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetState(LONG timeout, OAFilterState* state) = 0;
};

// FilterGraph answers GetEvent at once, whatever the timeout, with E_ABORT when nothing is
// pending.
struct IMediaEvent : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeout) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreeEventParams(long code, LONG_PTR param1, LONG_PTR param2) = 0;
};

// Times here are seconds in a double, unlike the integer times of a sample.
struct IMediaPosition : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Duration(REFTIME* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CurrentPosition(REFTIME time) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentPosition(REFTIME* time) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StopTime(REFTIME* time) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StopTime(REFTIME time) = 0;
};

// Volume runs from -10000 to 0 in hundredths of a decibel, so -600 is 6 dB quieter; balance runs
// from -10000, left, to 10000, right.
struct IBasicAudio : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE put_Volume(long volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Volume(long* volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Balance(long balance) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Balance(long* balance) = 0;
};

// The platform's filter graph and audio renderer classes; including this header registers them.
bool VostRegisterDirectShowClasses();
// An inline variable is one object for the whole program, so the files that include this share one
// initialisation, which runs the registration at startup.
inline const bool kDirectShowClassesRegistered = VostRegisterDirectShowClasses();
