// The system report "info.txt": operating system, processor, memory, display adapter, display
// mode, every capability field and every display mode, for support. Nothing reads it back.
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/system/CPUID.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/Direct3D8.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {


// Names of the codes 20 to 30 (28, an alpha-only format, has none).
const char* FormatName(D3DFORMAT format) {
  static const char* const kNames[] = {"R8G8B8",   "A8R8G8B8", "X8R8G8B8", "R5G6B5", "X1R5G5B5", "A1R5G5B5",
                                       "A4R4G4B4", "R3G3B2",   nullptr,    "A8R3G3B2", "X4R4G4B4"};
  // The range test guards the table: code 22 reads entry 2, "X8R8G8B8". Null, for 28 or a code
  // outside the range, leaves the wording to the caller.
  return format >= 20 && format <= 30 ? kNames[format - 20] : nullptr;
}

enum class FieldKind { kHex, kFloat };
// One row of the capability table: the printed name, the field's distance from the start of
// D3DCAPS8, and how its four bytes are to be read.
struct CapsField {
  const char* name;
  size_t offset;
  FieldKind kind;
};

// Name and offset come from the same argument, so a label cannot drift from the field it prints.
#define VOST_HEX(field) {#field, offsetof(D3DCAPS8, field), FieldKind::kHex}
#define VOST_FLOAT(field) {#field, offsetof(D3DCAPS8, field), FieldKind::kFloat}
// Every field after DeviceType, in the order of the structure.
const CapsField kCapsFields[] = {
    VOST_HEX(AdapterOrdinal), VOST_HEX(Caps), VOST_HEX(Caps2), VOST_HEX(Caps3), VOST_HEX(PresentationIntervals),
    VOST_HEX(CursorCaps), VOST_HEX(DevCaps), VOST_HEX(PrimitiveMiscCaps), VOST_HEX(RasterCaps), VOST_HEX(ZCmpCaps),
    VOST_HEX(SrcBlendCaps), VOST_HEX(DestBlendCaps), VOST_HEX(AlphaCmpCaps), VOST_HEX(ShadeCaps),
    VOST_HEX(TextureCaps), VOST_HEX(TextureFilterCaps), VOST_HEX(CubeTextureFilterCaps),
    VOST_HEX(VolumeTextureFilterCaps), VOST_HEX(TextureAddressCaps), VOST_HEX(VolumeTextureAddressCaps),
    VOST_HEX(LineCaps), VOST_HEX(MaxTextureWidth), VOST_HEX(MaxTextureHeight), VOST_HEX(MaxVolumeExtent),
    VOST_HEX(MaxTextureRepeat), VOST_HEX(MaxTextureAspectRatio), VOST_HEX(MaxAnisotropy), VOST_FLOAT(MaxVertexW),
    VOST_FLOAT(GuardBandLeft), VOST_FLOAT(GuardBandTop), VOST_FLOAT(GuardBandRight), VOST_FLOAT(GuardBandBottom),
    VOST_FLOAT(ExtentsAdjust), VOST_HEX(StencilCaps), VOST_HEX(FVFCaps), VOST_HEX(TextureOpCaps),
    VOST_HEX(MaxTextureBlendStages), VOST_HEX(MaxSimultaneousTextures), VOST_HEX(VertexProcessingCaps),
    VOST_HEX(MaxActiveLights), VOST_HEX(MaxUserClipPlanes), VOST_HEX(MaxVertexBlendMatrices),
    VOST_HEX(MaxVertexBlendMatrixIndex), VOST_FLOAT(MaxPointSize), VOST_HEX(MaxPrimitiveCount),
    VOST_HEX(MaxVertexIndex), VOST_HEX(MaxStreams), VOST_HEX(MaxStreamStride), VOST_HEX(VertexShaderVersion),
    VOST_HEX(MaxVertexShaderConst), VOST_HEX(PixelShaderVersion), VOST_FLOAT(MaxPixelShaderValue),
};
#undef VOST_HEX
#undef VOST_FLOAT

// The report is put together in memory, then written whole.
using Report = std::string;

// Ends lines with CR LF itself, so callers pass text without a line end.
void WriteInfoLine(const std::string& text, Report* report) { *report += text + "\r\n"; }

// Right-aligns the label in 40 columns so that the colons line up. A longer label is not cut; it
// pushes its colon to the right.
std::string Label(const char* label) { return FormatString("%40s : ", label); }

// The system the game really runs on, not the version the platform tells the framework.
std::string SystemName() {
  char name[256];
  const DWORD length = VostSystemName(name, sizeof name);
  // Only a length below 256 is taken as text that fits the buffer; anything else falls back to the
  // plain name. Building from the length needs no terminator.
  return length < sizeof name ? std::string(name, length) : "Linux";
}

void WriteSystem(Report* file) {
  WriteInfoLine(Label("OS名") + SystemName(), file);
  const auto* cpu = Auxiliary::CCPUID::GetInstance();
  WriteInfoLine(Label("CPU名") + cpu->GetName(), file);
  WriteInfoLine(Label("CPUベンダID") + cpu->GetVendor(), file);
}

// Line 8, written when the processor's clock has been measured.
std::string ClockLine(LONGLONG measured) {
  // The measured value is in MHz: 3400 prints as "3400 MHz ( 3.400000 GHz )".
  const unsigned clock = unsigned(measured);
  const std::string gigahertz = FormatString("%f", clock / 1000.0);
  return FormatString("%40s : %d MHz ( %s GHz )", "CPU周波数(実測値)", clock, gigahertz.c_str()) + "\r\n";
}

void WriteSystemAfterClock(Report* file) {
  const auto* cpu = Auxiliary::CCPUID::GetInstance();
  std::string features = Label("CPUタイプ");
  using Auxiliary::CCPUID;
  // The two spaces after each name are the separators, so the loop only appends: MMX and SSE
  // together give "MMX  SSE  ". With no bit set the label stands alone.
  const std::pair<DWORD, const char*> kFeatures[] = {{CCPUID::kMMX, "MMX  "},
                                                     {CCPUID::kSSE, "SSE  "},
                                                     {CCPUID::kSSE2, "SSE2  "},
                                                     {CCPUID::k3DNow, "3DNow!  "},
                                                     {CCPUID::kE3DNow, "E3DNow!  "}};
  for (const auto& [bit, name] : kFeatures)
    if (cpu->m_Feature & bit) features += name;
  WriteInfoLine(features, file);
  MEMORYSTATUS memory{};
  // The structure's size has to be set before the call.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  const std::pair<const char*, SIZE_T> kMemory[] = {{"最大物理メモリ", memory.dwTotalPhys},
                                                    {"空き物理メモリ", memory.dwAvailPhys},
                                                    {"最大仮想メモリ", memory.dwTotalVirtual},
                                                    {"空き仮想メモリ", memory.dwAvailVirtual}};
  // Shifting by 20 gives whole mebibytes, rounded down: 536870912 bytes print as 512MB.
  for (const auto& [label, bytes] : kMemory) WriteInfoLine(FormatString("%40s : %6dMB", label, int(bytes >> 20)), file);
  WriteInfoLine("", file);
}

void WriteDisplay(CD3DDeviceCaps* caps, CDirect3D8* direct3D, Report* file) {
  WriteInfoLine("----------Display----------", file);
  DISPLAY_DEVICEA device{};
  // EnumDisplayDevicesA needs the structure's size set beforehand. If it fails, the two device
  // lines are left out and the report goes on.
  device.cb = sizeof device;
  if (EnumDisplayDevicesA(nullptr, 0, &device, 0)) {
    WriteInfoLine(FormatString("%40s : %s", "デバイス種類", device.DeviceName), file);
    WriteInfoLine(FormatString("%40s : %s", "デバイス名前", device.DeviceString), file);
  }
  // The constructor writes the report before it lowers the memory of a card without pixel shaders,
  // so the amounts reported by the system appear here.
  WriteInfoLine(FormatString("%40s : %6d MB", "最大VRAM量", int(caps->m_TextureVideoMemory >> 20)), file);
  WriteInfoLine(FormatString("%40s : %6d MB", "空きVRAM量", int(caps->m_FreeTextureVideoMemory >> 20)), file);
  WriteInfoLine("", file);
  WriteInfoLine(FormatString("%40s", "○現在の画面構成"), file);
  // Zeroed first, so if the query fills nothing in, the lines show 0 and the format prints as
  // "0(Unknown)".
  D3DDISPLAYMODE mode{};
  direct3D->GetAdapterDisplayMode(&mode);
  WriteInfoLine(FormatString("%40s : %d", "Width", int(mode.Width)), file);
  WriteInfoLine(FormatString("%40s : %d", "Height", int(mode.Height)), file);
  WriteInfoLine(FormatString("%40s : %d", "RefreshRate", int(mode.RefreshRate)), file);
  if (const char* name = FormatName(mode.Format))
    WriteInfoLine(FormatString("%40s : %s", "Format", name), file);
  else
    WriteInfoLine(FormatString("Format : %d(Unknown)", int(mode.Format)), file);
  WriteInfoLine("", file);
}

void WriteCaps(const D3DCAPS8& caps, Report* file) {
  WriteInfoLine("----------Display Device Caps----------", file);
  static const char* const kTypes[] = {nullptr, "HAL", "REF", "SW"};
  // Entry 0 of the names is null and the last is 3, so other values must take the numeric branch.
  if (caps.DeviceType >= 1 && caps.DeviceType <= 3)
    WriteInfoLine(FormatString("%40s : %s", "DeviceType", kTypes[caps.DeviceType]), file);
  else
    WriteInfoLine(FormatString("%40s : 0x%X(Unkown)", "DeviceType", unsigned(caps.DeviceType)), file);
  // The table's offsets count bytes, so the structure is walked through a byte pointer.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&caps);
  for (const CapsField& field : kCapsFields) {
    // Bit masks, counts and versions all print as eight hexadecimal digits; limits stored as
    // floats would be meaningless that way and take the other branch.
    if (field.kind == FieldKind::kHex)
      WriteInfoLine(FormatString("%40s : 0x%08X", field.name, *reinterpret_cast<const DWORD*>(bytes + field.offset)),
                    file);
    else
      WriteInfoLine(FormatString("%40s : %f", field.name, double(*reinterpret_cast<const float*>(bytes + field.offset))),
                    file);
  }
  WriteInfoLine("", file);
}

// Needs a Direct3D object; the constructor returns before the report when there is none.
void WriteModes(IDirect3D8* d3d, Report* file) {
  WriteInfoLine("----------Display Format----------", file);
  const UINT count = d3d->GetAdapterModeCount(0);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    // A mode that cannot be read is skipped, and the rest are still listed.
    if (FAILED(d3d->EnumAdapterModes(0, i, &mode))) continue;
    const char* name = FormatName(mode.Format);
    // A typical line reads "  640×  480 :  60Hz : X8R8G8B8".
    WriteInfoLine(FormatString("%5d×%5d : %3dHz : %s", int(mode.Width), int(mode.Height), int(mode.RefreshRate),
                               name ? name : "Unknown"),
                  file);
  }
}


// A report put together but for its clock line.
struct PendingReport {
  // Looked up while the report is gathered, so the writing thread needs nothing more from the
  // application.
  std::string folder;
  // Two halves, because the clock line belongs between them and may be the last part to be known.
  Report beforeClock, afterClock;
};

// Devices of two windows may write their reports at once, from threads of their own: one after
// the other, each whole.
std::mutex g_ReportLock;

// Runs either on the constructing thread or on the report's own thread; the lock covers the
// folder's creation as well as the write.
void WriteReport(const PendingReport& report, LONGLONG clock) {
  std::lock_guard<std::mutex> lock(g_ReportLock);
  // Written whole beside the old report, then renamed over it: a full disk keeps the old one.
  CreateDirectoryRecursive(report.folder);
  const std::string text = report.beforeClock + ClockLine(clock) + report.afterClock;
  // A folder that already ends in a backslash would give two in a row here, hence the collapsing.
  File::WriteFileReplacing(CollapseBackslashes(report.folder + "\\info.txt"), text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

CD3DDeviceCaps::~CD3DDeviceCaps() {
  // The thread exists only if the clock had to be waited for, and joining one that was never
  // started would throw. Destroying a running std::thread ends the program, so this may wait out
  // the rest of the sleep.
  if (m_ReportWriter.joinable()) m_ReportWriter.join();
}

// The clock needs 100 ms since the program loaded; a device made sooner (the first picture's)
// does not wait for it: its report is written on a thread of its own once that time has passed.
void CD3DDeviceCaps::_WriteSystemInfo() {
  PendingReport report;
  report.folder = AppFrame::GetUserDataDirectory();
  // The writers append to whichever half this points at; it moves to the second half once the
  // lines before the clock are done.
  Report* file = &report.beforeClock;
  WriteInfoLine("■■■■■システム情報■■■■■", file);
  WriteInfoLine(VostReadablePath(GetModulePath()), file);
  WriteInfoLine("", file);
  WriteInfoLine("----------System----------", file);
  WriteSystem(file);
  file = &report.afterClock;
  WriteSystemAfterClock(file);
  WriteDisplay(this, m_Direct3D8, file);
  WriteCaps(m_Caps, file);
  WriteModes(m_Direct3D8->m_D3D, file);
  const auto* cpu = Auxiliary::CCPUID::GetInstance();
  // A driven clock (tests) is measured where it is, as it always was.
  const LONGLONG wait = VostIsClockDriven() ? 0 : cpu->GetClockWait();
  // No wait is left, so the report is written at once and no thread is started.
  if (wait == 0) {
    WriteReport(report, cpu->GetClock());
    return;
  }
  // The thread owns the finished text and does not capture this object, so the constructor may go
  // on changing the memory fields while it sleeps.
  m_ReportWriter = std::thread([report = std::move(report), wait] {
    // The wait is in microseconds: 40000 sleeps for 40 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    WriteReport(report, Auxiliary::CCPUID::GetInstance()->GetClockSoFar());
  });
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
