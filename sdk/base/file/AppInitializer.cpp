/*
 * Brings a program up and down around one object and settles which folder its data goes to.
 * Callbacks wait in a registry apart from that object, so they can be added before it exists;
 * construction runs one list and destruction the other. The global pointer is set before the init
 * callbacks and cleared after the exit callbacks, so both can read the arguments. The data folder
 * comes from a setting, and one test of its name serves both the path and the report of a problem.
 */
#include "sdk/base/file/AppInitializer.h"
#include "platform/win32/kernel/ConsoleApi.h"

#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/file/CommandLine.h"
#include "sdk/base/math/BlendTables.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/TextScan.h"

namespace VostGameSDK4th::Base::AppFrame {

CAppInitializer* g_pAppInitializer = nullptr;

namespace {

using Callbacks = std::vector<Template::function_callback_obj<void>>;

struct CallbackRegistry {
  Callbacks init;
  Callbacks exit;
};

CallbackRegistry& Registry() { return *Thread::StaticInstance<CallbackRegistry>::Get(); }

void Add(Callbacks& list, Template::function_callback* callback) {
  if (callback) list.emplace_back(callback);
}

// Runs every callback in registration order, then forgets them.
void RunAndClear(Callbacks& list) {
  for (const auto& holder : list) holder.Call();
  // A later initializer in the same process does not run them again.
  list.clear();
}

}  // namespace

CAppInitializer::CAppInitializer(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                                 int showCommand)
    : m_hInstance(instance), m_hPrevInstance(previousInstance), m_pCommandLine(commandLine), m_ShowCommand(showCommand) {
  // Relative to the folder the program was started in: the current folder changes below.
  m_SettingsRead = m_Settings.Load("cfg\\init.ini");
  // A reader of the program's output that goes away never ends the program with its work unsaved.
  VostIgnoreClosedOutput();
  // Split before g_pAppInitializer is set, because GetArgument reads m_Arguments through that
  // pointer.
  _SplitCommandLine();
  _SetupPerformanceCounter();
  g_pAppInitializer = this;
  Auxiliary::CDebugWindow::SetUserDataDirectorySource(&GetUserDataDirectory);
  _RunInitCallbacks();
  Graphics::Graphics2D::BuildBlendTables();
  Auxiliary::CDebugWindow::GetInstance()->Clear();
  // Comes last, so the init callbacks still run in the folder the program was started in.
  SetCurrentDirectoryA(GetModuleDirectory().c_str());
}

CAppInitializer::~CAppInitializer() {
  Thread::CThreadManager::GetInstance()->StopAll();
  _RunExitCallbacks();
  g_pAppInitializer = nullptr;
}

void CAppInitializer::_SplitCommandLine() { m_Arguments = SplitCommandLine(GetCommandLineA()); }

void CAppInitializer::_SetupPerformanceCounter() {
  for (int& counter : m_PerformanceCounter.m_Counters) counter = -1;
}

void CAppInitializer::_RunInitCallbacks() { RunAndClear(Registry().init); }

void CAppInitializer::_RunExitCallbacks() { RunAndClear(Registry().exit); }

std::string CAppInitializer::GetArgument(int index) {
  if (!g_pAppInitializer) return "";
  const std::vector<std::string>& arguments = g_pAppInitializer->m_Arguments;
  // A negative index turns into a huge unsigned value, so the one comparison refuses it too: -1
  // becomes 4294967295.
  return static_cast<size_t>(static_cast<unsigned>(index)) < arguments.size() ? arguments[index] : std::string();
}

void CAppInitializer::AddInitCallback(Template::function_callback* callback) { Add(Registry().init, callback); }

void CAppInitializer::AddExitCallback(Template::function_callback* callback) { Add(Registry().exit, callback); }

namespace {

constexpr char kDefaultUserDataName[] = "Tolbin";

// A relative name without a drive and without a ".." component stays inside the folder it is
// put under. The name is Shift-JIS: only single-byte characters separate.
bool StaysInside(const std::string& name) {
  // Both separators become NUL, so that one search character splits the name below.
  const std::string marked = MapSingleBytes(name, [](char c) { return c == '\\' || c == '/' ? '\0' : c; });
  // A leading separator would make the name absolute, and a colon could name a drive.
  if (marked.empty() || marked[0] == '\0' || marked.find(':') != std::string::npos) return false;
  for (size_t start = 0;;) {
    const size_t end = marked.find('\0', start);
    // "save\..\x" is cut into "save" and then "..", which refuses it; "a..b" is one part and
    // passes.
    if (marked.substr(start, end - start) == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::string GetUserDataDirectory() { return GetUserDataDirectory(CInitializerScript::GetString("UserDataDirectory")); }

std::string GetUserDataDirectory(std::string name) {
  if (!StaysInside(name)) name = kDefaultUserDataName;
  return CollapseBackslashes(GetSpecialFolderPath() + "\\" + name);
}

std::string GetUserDataDirectoryProblem() {
  // Tested first: unread settings are empty and would otherwise be reported as a missing
  // UserDataDirectory.
  if (!g_pAppInitializer || !g_pAppInitializer->HasReadSettings()) return "cfg\\init.iniを読めない";
  const std::string name = CInitializerScript::GetString("UserDataDirectory");
  if (name.empty()) return "cfg\\init.iniにUserDataDirectoryがない";
  if (!StaysInside(name)) return "UserDataDirectoryがユーザーのデータフォルダーの外を指す[" + name + "]";
  return {};
}

}  // namespace VostGameSDK4th::Base::AppFrame
