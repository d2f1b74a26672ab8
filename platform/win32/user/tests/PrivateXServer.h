// An X server of a test's own, and the X client library's calls the tests make of it.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vost::user::test {

// Far longer than a server takes to start, so that a slow machine cannot fail a test.
constexpr int kServerWaitMilliseconds = 20000;

// An X server of the test's own: Xvfb takes a free display and writes its number to a pipe.
class PrivateXServer {
 public:
  // `screen`: the screen's size and depth, as Xvfb takes it ("640x480x24").
  explicit PrivateXServer(const char* screen = "320x240x24") {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kNumberDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string descriptor = std::to_string(kNumberDescriptor);
    const char* argv[] = {"Xvfb", "-displayfd", descriptor.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
                          nullptr};
    const bool spawned = posix_spawnp(&m_Server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned) m_Name = ":" + ReadNumber(ends[0]);
    else m_Server = -1;
    close(ends[0]);
  }
  ~PrivateXServer() {
    if (m_Server <= 0) return;
    kill(m_Server, SIGTERM);
    waitpid(m_Server, nullptr, 0);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool Spawned() const { return m_Server > 0; }
  // ":N", or ":" when the server never told its number.
  const std::string& Name() const { return m_Name; }

 private:
  static constexpr int kNumberDescriptor = 3;
  // The number and its line end, or what came before the server ended or a long time passed.
  static std::string ReadNumber(int from) {
    std::string number;
    pollfd watched{from, POLLIN, 0};
    char c;
    while (poll(&watched, 1, kServerWaitMilliseconds) == 1 && read(from, &c, 1) == 1 && c != '\n') number += c;
    return number;
  }
  pid_t m_Server = -1;
  std::string m_Name;
};

// The X client library's calls the test makes, looked up as the platform does (SDL links it).
struct XCalls {
  using Connection = void*;
  using Id = unsigned long;
  static constexpr Id kWindowType = 33;  // XA_WINDOW
  template <class Call>
  static Call Find(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
  }
  Connection (*open)(const char*) = Find<Connection (*)(const char*)>("XOpenDisplay");
  int (*close)(Connection) = Find<int (*)(Connection)>("XCloseDisplay");
  Id (*internAtom)(Connection, const char*, int) = Find<Id (*)(Connection, const char*, int)>("XInternAtom");
  Id (*root)(Connection) = Find<Id (*)(Connection)>("XDefaultRootWindow");
  Id (*createWindow)(Connection, Id, int, int, unsigned, unsigned, unsigned, Id, Id) =
      Find<Id (*)(Connection, Id, int, int, unsigned, unsigned, unsigned, Id, Id)>("XCreateSimpleWindow");
  int (*changeProperty)(Connection, Id, Id, Id, int, int, const unsigned char*, int) =
      Find<int (*)(Connection, Id, Id, Id, int, int, const unsigned char*, int)>("XChangeProperty");
  int (*deleteProperty)(Connection, Id, Id) = Find<int (*)(Connection, Id, Id)>("XDeleteProperty");
  int (*sync)(Connection, int) = Find<int (*)(Connection, int)>("XSync");
  int (*queryTree)(Connection, Id, Id*, Id*, Id**, unsigned*) =
      Find<int (*)(Connection, Id, Id*, Id*, Id**, unsigned*)>("XQueryTree");
  int (*fetchName)(Connection, Id, char**) = Find<int (*)(Connection, Id, char**)>("XFetchName");
  int (*transientFor)(Connection, Id, Id*) = Find<int (*)(Connection, Id, Id*)>("XGetTransientForHint");
  int (*free)(void*) = Find<int (*)(void*)>("XFree");
  int (*killClient)(Connection, Id) = Find<int (*)(Connection, Id)>("XKillClient");
  bool Found() const {
    return open && close && internAtom && root && createWindow && changeProperty && deleteProperty && sync &&
           queryTree && fetchName && transientFor && free && killClient;
  }
};

// The top-level windows of the server (the root window's children), as `visit` takes each, with
// the window named `title` (0 when none is).
template <class Visit>
XCalls::Id VisitTopLevelWindows(const XCalls& x, XCalls::Connection connection, const char* title, Visit visit) {
  XCalls::Id root = 0, parent = 0, *children = nullptr, titled = 0;
  unsigned count = 0;
  if (!x.queryTree(connection, x.root(connection), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && titled == 0; ++i) {
    char* name = nullptr;
    if (x.fetchName(connection, children[i], &name) && name && std::strcmp(name, title) == 0) titled = children[i];
    if (name) x.free(name);
  }
  for (unsigned i = 0; i < count; ++i) visit(children[i], titled);
  if (children) x.free(children);
  return titled;
}

// The variables under which a child test shows its windows on `server`.
inline std::vector<std::pair<std::string, std::string>> ShowingOn(const PrivateXServer& server) {
  return {{"DISPLAY", server.Name()}, {"SDL_VIDEODRIVER", "x11"}};
}

}  // namespace vost::user::test
