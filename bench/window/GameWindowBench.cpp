// The whole game as a player runs it, in a real window: starts the game, watches the screen
// through the X server and the process through /proc, and prints what it measured.
//   bench_GameWindow GAME USERDATA     (under X, e.g. xvfb-run; xdotool on PATH for the clicks)
// GAME is a game folder (the one `./build.sh run` makes), USERDATA a folder the run keeps its user
// data in (emptied first: a fresh user). Measured from the process's start:
//   the first picture on screen (the first sample of the game's window with a pixel not black);
//   CPU of the static first-start screen (5 s, from 3 s after the first picture);
//   peak resident memory on that screen and at the title, and the resident memory at the title;
//   frames a second and CPU during the title's fade-in (from the last black picture to the title
//   at full brightness; pictures that differ from the one before, sampled every 3 ms);
//   the libraries of an OpenGL stack the process mapped (the exit status is 1 when there are any),
//   and the movie libraries it mapped by the title.
// The run clicks through the first start (1280 x 720, OK, yes) and waits through the logos.
//   bench_GameWindow --peer FOLDER COMMAND...
// measures a peer engine the same way, up to its first screen's figures: COMMAND run in FOLDER
// (a scene of its own that shows one picture and waits).
// GAMEWINDOW_TIMELINE=FILE writes every change seen after the first start: seconds, brightness,
// the picture's digest (to compare the pictures of two builds).
// GAMEWINDOW_MENUS=1 then tours the menu scenes from the title (its prompt, the main menu, the
// settings, save/load, the extras menu, the CG gallery, the replay list, the music room): for each,
// the CPU of the second from the click that opens it (its loading and push transition; the click
// takes about 0.15 s to arrive), its longest frame (the longest wait for a changed picture in
// that second) and its minor page faults (pages touched first), then the CPU and the changed
// pictures a second over 3 s of it standing; right click leaves a scene. After the tour: the peak
// and current resident memory.
// GAMEWINDOW_SHOTS=DIR writes each standing scene's last picture there as a PPM (to check that
// the tour reached it).
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Every picture sampled, in order: when, a digest of it, and whether any sampled pixel is lit.
struct Sample {
  Clock::time_point at;
  uint64_t digest;
  double brightness;  // mean of the samples, 0-255
  int width;          // of the window
};

class GameScreen {
 public:
  explicit GameScreen(pid_t pid) : m_Pid(pid) {
    m_Display = XOpenDisplay(nullptr);
    if (!m_Display || !XShmQueryExtension(m_Display)) {
      std::fprintf(stderr, "needs an X display with shared memory (run under xvfb-run)\n");
      std::exit(2);
    }
    m_PidAtom = XInternAtom(m_Display, "_NET_WM_PID", False);
    // A window that goes away or changes between two requests fails one sample, not the run.
    XSetErrorHandler([](Display*, XErrorEvent*) {
      m_Failed = true;
      return 0;
    });
  }
  ~GameScreen() {
    Release();
    XCloseDisplay(m_Display);
  }
  // The process's viewable top-level window, sampled; false while it has none.
  bool Take(Sample& sample) {
    Window window = FindWindow();
    XWindowAttributes attributes, screen;
    if (!window || !XGetWindowAttributes(m_Display, window, &attributes) || attributes.map_state != IsViewable)
      return false;
    // What the screen shows of the window: its rectangle read from the root window, clipped to it.
    Window root = DefaultRootWindow(m_Display), child;
    int x = 0, y = 0;
    XGetWindowAttributes(m_Display, root, &screen);
    XTranslateCoordinates(m_Display, window, root, 0, 0, &x, &y, &child);
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int width = std::min(x + attributes.width, screen.width) - left;
    const int height = std::min(y + attributes.height, screen.height) - top;
    if (width <= 0 || height <= 0 || !Prepare(screen, width, height)) return false;
    m_Failed = false;
    XShmGetImage(m_Display, root, m_Image, left, top, AllPlanes);
    XSync(m_Display, False);
    if (m_Failed) return false;
    sample.at = Clock::now();
    uint64_t digest = 1469598103934665603ull;
    uint64_t sum = 0, count = 0;
    for (int y = 0; y < m_Image->height; y += 3) {
      const auto* row = reinterpret_cast<const uint32_t*>(m_Image->data + size_t(y) * m_Image->bytes_per_line);
      for (int x = y % 3; x < m_Image->width; x += 3) {
        const uint32_t pixel = row[x] & 0xFFFFFF;
        digest = (digest ^ pixel) * 1099511628211ull;
        sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        ++count;
      }
    }
    sample.digest = digest;
    sample.brightness = count ? double(sum) / (3.0 * count) : 0;
    sample.width = attributes.width;
    return true;
  }

  // The last sample's picture as a binary PPM.
  void Save(const std::string& path) const {
    if (!m_Image) return;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%d %d\n255\n", m_Image->width, m_Image->height);
    std::vector<unsigned char> row(size_t(m_Image->width) * 3);
    for (int y = 0; y < m_Image->height; ++y) {
      const auto* pixels = reinterpret_cast<const uint32_t*>(m_Image->data + size_t(y) * m_Image->bytes_per_line);
      for (int x = 0; x < m_Image->width; ++x) {
        row[size_t(x) * 3] = (pixels[x] >> 16) & 0xFF;
        row[size_t(x) * 3 + 1] = (pixels[x] >> 8) & 0xFF;
        row[size_t(x) * 3 + 2] = pixels[x] & 0xFF;
      }
      std::fwrite(row.data(), 1, row.size(), out);
    }
    std::fclose(out);
  }

 private:
  Window FindWindow() {
    Window root = DefaultRootWindow(m_Display), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(m_Display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) found = Search(children[i], 0);
    if (children) XFree(children);
    return found;
  }
  // A window manager puts the game's window inside a frame of its own: one level down as well.
  Window Search(Window window, int depth) {
    if (OwnedByGame(window)) return window;
    if (depth > 0) return 0;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(m_Display, window, &root, &parent, &children, &count))
      for (unsigned i = 0; i < count && !found; ++i) found = Search(children[i], depth + 1);
    if (children) XFree(children);
    return found;
  }
  bool OwnedByGame(Window window) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    bool owned = XGetWindowProperty(m_Display, window, m_PidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                    &after, &data) == Success &&
                 data && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == m_Pid;
    if (data) XFree(data);
    if (!owned) return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_Display, window, &attributes) && attributes.map_state == IsViewable;
  }
  bool Prepare(const XWindowAttributes& screen, int width, int height) {
    if (m_Image && m_Image->width == width && m_Image->height == height) return true;
    Release();
    m_Image = XShmCreateImage(m_Display, screen.visual, unsigned(screen.depth), ZPixmap, nullptr, &m_Shm,
                              unsigned(width), unsigned(height));
    if (!m_Image || m_Image->bits_per_pixel != 32) return false;
    m_Shm.shmid = shmget(IPC_PRIVATE, size_t(m_Image->bytes_per_line) * m_Image->height, IPC_CREAT | 0600);
    m_Shm.shmaddr = m_Image->data = static_cast<char*>(shmat(m_Shm.shmid, nullptr, 0));
    m_Shm.readOnly = False;
    XShmAttach(m_Display, &m_Shm);
    XSync(m_Display, False);
    shmctl(m_Shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    return true;
  }
  void Release() {
    if (!m_Image) return;
    XShmDetach(m_Display, &m_Shm);
    XDestroyImage(m_Image);
    shmdt(m_Shm.shmaddr);
    m_Image = nullptr;
  }

  pid_t m_Pid;
  Display* m_Display = nullptr;
  Atom m_PidAtom = 0;
  XImage* m_Image = nullptr;
  XShmSegmentInfo m_Shm{};
  static inline bool m_Failed = false;
};

// The process's /proc/PID/stat fields, all its threads; field N (counted from 1) at [N - 3],
// those after the command's name.
std::vector<unsigned long long> StatFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t nameEnd = text.rfind(')');
  std::istringstream fields(nameEnd == std::string::npos ? "" : text.substr(nameEnd + 2));
  std::vector<unsigned long long> values;
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i) values.push_back(i == 3 ? 0 : std::stoull(field));
  values.resize(13);
  return values;
}

// CPU seconds the process used so far, all its threads.
double CpuSeconds(pid_t pid) {
  const std::vector<unsigned long long> fields = StatFields(pid);
  return double(fields[14 - 3] + fields[15 - 3]) / double(sysconf(_SC_CLK_TCK));
}

// Pages the process touched first so far (minor faults), all its threads.
unsigned long long PageFaults(pid_t pid) { return StatFields(pid)[10 - 3]; }

// A /proc/PID/status figure in kB.
long StatusKb(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  return -1;
}

// The mapped libraries whose paths hold one of `names`, each once.
std::vector<std::string> MappedLibraries(pid_t pid, std::initializer_list<const char*> names) {
  std::vector<std::string> found;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    for (const char* name : names)
      if (path.find(name) != std::string::npos && (found.empty() || found.back() != path)) found.push_back(path);
  }
  return found;
}

// The libraries of an OpenGL stack.
std::vector<std::string> OpenGlMappings(pid_t pid) {
  return MappedLibraries(pid, {"libGL", "libEGL", "libGLX", "libLLVM", "swrast", "_dri.so", "libgallium"});
}

// The cursor moved onto the point first and the button pressed a frame or more later, as a
// player's hand does: a button sees the cursor arrive before the press. Button 3 is the right one.
void Click(int x, int y, pid_t pid, int button = 1) {
  // The game's window, found by its process; coordinates inside its client area.
  const std::string command = "w=$(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                              " | head -n1) && xdotool mousemove --window \"$w\" " + std::to_string(x) + " " +
                              std::to_string(y) + " sleep 0.1 click " + std::to_string(button);
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "click at %d,%d failed\n", x, y);
}

pid_t StartGame(const std::string& game, const std::string& userData) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(game.c_str()) != 0) _exit(127);
    // A runtime folder of its own: another copy of the game running on the machine (the single
    // instance lock is there) must not stop this one.
    const std::string runtime = userData + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_DATA_HOME", userData.c_str(), 1);
    execl("./Velmora", "./Velmora", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Asks the game to end (it saves), then ends it.
void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) Sleep(0.1);
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// Samples the screen every 3 ms until `done` holds for the samples so far (true) or `seconds`
// passed or the process ended (false).
template <class Done>
bool WaitFor(GameScreen& screen, pid_t pid, double seconds, Done done) {
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<Sample> samples;
  while (Clock::now() < until && waitpid(pid, nullptr, WNOHANG) == 0) {
    Sample sample;
    if (screen.Take(sample)) {
      samples.push_back(sample);
      if (done(samples)) return true;
    }
    Sleep(0.003);
  }
  return false;
}

// Through the first start, on the scenes' own layout: on the 800 x 600 screen the first size
// button (1280 x 720; buttons from (217, 234), 170 x 36 cells) and OK (from (362, 391), 158 x 56);
// in the 1280 x 720 window that opens, once the question has zoomed open, its yes button (from
// (361, 188), one 560 x 108 cell of its frame picture). Each step waits for what it leads to and
// is tried again if that does not come (a click in a busy frame can be lost); false when the
// logos were not reached.
bool PassFirstStart(GameScreen& screen, pid_t pid) {
  constexpr int kWide = 1280;
  auto wide = [](const std::vector<Sample>& seen) { return seen.back().width == kWide; };
  bool resized = false;
  for (int attempt = 0; attempt < 3 && !resized; ++attempt) {
    Click(217 + 85, 234 + 18, pid);
    Sleep(0.3);
    Click(362 + 79, 391 + 28, pid);
    resized = WaitFor(screen, pid, 10, wide);
  }
  if (!resized) return false;
  // Open once the wide picture stayed the same half a second (the zoom takes 15 frames).
  Sample question{};
  auto still = [&question](const std::vector<Sample>& seen) {
    size_t first = seen.size() - 1;
    while (first > 0 && seen[first - 1].digest == seen.back().digest && seen[first - 1].width == kWide) --first;
    question = seen.back();
    return seen.back().width == kWide && Seconds(seen[first].at, seen.back().at) >= 0.5;
  };
  if (!WaitFor(screen, pid, 10, still)) return false;
  // Yes: the question closes, the stage picture stays 30 frames, and the logos start from black.
  auto dark = [&question](const std::vector<Sample>& seen) {
    return seen.back().brightness < 0.5 * question.brightness;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    Click(361 + 280, 188 + 54, pid);
    if (WaitFor(screen, pid, 3, dark)) return true;
  }
  return false;
}

// Samples the screen every `interval` until `until` (or the process ends), appending to `samples`.
void Watch(GameScreen& screen, pid_t pid, Clock::time_point until, std::vector<Sample>& samples, double interval = 0.003) {
  while (Clock::now() < until && waitpid(pid, nullptr, WNOHANG) == 0) {
    Sample sample;
    if (screen.Take(sample)) samples.push_back(sample);
    Sleep(interval);
  }
}

// What the window did over a stretch of time: the process's CPU in % of a core, the pictures
// seen changing a second, and the longest time one picture stayed (a smooth 60 fps scene that
// changes every frame keeps it near 17 ms; a long frame at a click shows here).
struct Activity {
  double cpu;
  double changes;
  double longestStillMs;
  unsigned long long pageFaults;
};

Activity ActivityOver(GameScreen& screen, pid_t pid, double seconds) {
  const unsigned long long faults = PageFaults(pid);
  const double cpu = CpuSeconds(pid);
  const Clock::time_point from = Clock::now();
  std::vector<Sample> samples;
  Watch(screen, pid, from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
        samples);
  const double used = CpuSeconds(pid) - cpu, elapsed = Seconds(from, Clock::now());
  int pictures = 0;
  double longestStill = 0;
  Clock::time_point changed = from;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i].digest == samples[i - 1].digest) continue;
    ++pictures;
    longestStill = std::max(longestStill, Seconds(changed, samples[i].at));
    changed = samples[i].at;
  }
  return {100.0 * used / elapsed, pictures / elapsed, 1000.0 * longestStill, PageFaults(pid) - faults};
}

// One stop of the menu tour: where the left click that opens it goes (none when x < 0), whether
// the second after it counts as its opening, and whether a right click leaves it afterwards.
struct TourStop {
  const char* name;
  int x, y;
  bool opening;
  bool leave;
};

// The title's rows at 1280 x 720 (from (827, 185), 57 apart, about 300 x 46 each) and its prompt.
constexpr int kRowX = 976, kRowY = 208, kRowStep = 57;
constexpr TourStop kTour[] = {
    {"title", -1, -1, false, false},
    {"title menu", 640, 400, false, false},
    {"settings", kRowX, kRowY + 3 * kRowStep, true, true},
    {"save/load", kRowX, kRowY + 1 * kRowStep, true, true},
    {"extras menu", kRowX, kRowY + 2 * kRowStep, false, false},
    {"CG gallery", kRowX, kRowY + 0 * kRowStep, true, true},
    {"replay list", kRowX, kRowY + 1 * kRowStep, true, true},
    {"music room", kRowX, kRowY + 2 * kRowStep, true, true},
};

// The menu tour from the standing title; each stop's figures printed as it goes.
void TourMenus(GameScreen& screen, pid_t pid) {
  const char* shots = std::getenv("GAMEWINDOW_SHOTS");
  if (shots && !*shots) shots = nullptr;
  for (const TourStop& stop : kTour) {
    if (stop.opening) {
      // The second starts with the click, sent meanwhile: the click's own frame falls inside it.
      std::thread click([&stop, pid] { Click(stop.x, stop.y, pid); });
      const Activity opening = ActivityOver(screen, pid, 1.0);
      click.join();
      std::printf("%-28s%8.1f %%core\n", (std::string(stop.name) + " opening").c_str(), opening.cpu);
      std::printf("%-28s%8.1f ms\n", (std::string(stop.name) + " longest frame").c_str(), opening.longestStillMs);
      std::printf("%-28s%8llu pages\n", (std::string(stop.name) + " page faults").c_str(), opening.pageFaults);
      Sleep(1.0);
    } else if (stop.x >= 0) {
      Click(stop.x, stop.y, pid);
      Sleep(2.0);  // the prompt's blink and the rows sliding in
    }
    const Activity standing = ActivityOver(screen, pid, 3.0);
    std::printf("%-28s%8.1f %%core\n", (std::string(stop.name) + " standing").c_str(), standing.cpu);
    std::printf("%-28s%8.1f pictures/s\n", (std::string(stop.name) + " changes").c_str(), standing.changes);
    if (shots) {
      std::string file = std::string(shots) + "/" + stop.name + ".ppm";
      std::replace(file.begin() + std::ptrdiff_t(std::strlen(shots)) + 1, file.end(), '/', '-');
      std::replace(file.begin(), file.end(), ' ', '-');
      screen.Save(file);
    }
    if (stop.leave) {
      Click(640, 360, pid, 3);
      Sleep(2.0);
    }
  }
}

// The names of the first screen's figures.
struct FirstScreenNames {
  const char* picture;
  const char* cpu;
  const char* peak;
};

// The first screen, from `start`: when its first picture came (a sample with a pixel not black),
// the process's CPU over 5 s of the still screen from 3 s after that, and its peak resident
// memory by then. False, and said, when no picture came within 60 s.
bool MeasureFirstScreen(GameScreen& screen, pid_t pid, Clock::time_point start, const FirstScreenNames& names) {
  Sample sample{};
  Clock::time_point firstPicture{};
  while (waitpid(pid, nullptr, WNOHANG) == 0 && Seconds(start, Clock::now()) < 60) {
    if (screen.Take(sample) && sample.brightness > 0) {
      firstPicture = sample.at;
      break;
    }
    Sleep(0.002);
  }
  if (firstPicture == Clock::time_point{}) {
    std::fprintf(stderr, "no picture within 60 s\n");
    return false;
  }
  std::printf("%-28s%8.3f s\n", names.picture, Seconds(start, firstPicture));
  Sleep(3.0 - Seconds(firstPicture, Clock::now()));
  const double cpu = CpuSeconds(pid);
  const Clock::time_point from = Clock::now();
  Sleep(5.0);
  std::printf("%-28s%8.1f %%core\n", names.cpu, 100.0 * (CpuSeconds(pid) - cpu) / Seconds(from, Clock::now()));
  std::printf("%-28s%8.1f MB\n", names.peak, StatusKb(pid, "VmHWM:") / 1024.0);
  return true;
}

// A peer engine showing a scene of its own: COMMAND started in FOLDER, its output dropped, and
// its first screen measured as the game's is.
int RunPeer(const char* folder, char** command) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(folder) != 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    execvp(command[0], command);
    _exit(127);
  }
  GameScreen screen(pid);
  const bool shown = MeasureFirstScreen(screen, pid, start, {"peer: first picture", "peer: static screen",
                                                            "peer: peak resident"});
  Stop(pid);
  return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 4 && std::strcmp(argv[1], "--peer") == 0) return RunPeer(argv[2], argv + 3);
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_GameWindow GAME USERDATA | bench_GameWindow --peer FOLDER COMMAND...\n");
    return 2;
  }
  const std::string game = argv[1], userData = argv[2];
  if (std::system(("rm -rf '" + userData + "' && mkdir -p '" + userData + "'").c_str()) != 0) return 2;
  if (std::system("command -v xdotool >/dev/null") != 0) {
    std::fprintf(stderr, "needs xdotool\n");
    return 2;
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = StartGame(game, userData);
  GameScreen screen(pid);
  if (!MeasureFirstScreen(screen, pid, start, {"first picture on screen", "static first-start screen",
                                                "peak resident, first start"})) {
    Stop(pid);
    return 1;
  }

  // Through the first start to the logos, then the title.
  if (!PassFirstStart(screen, pid)) std::fprintf(stderr, "the first start's clicks did not reach the logos\n");
  // The logos are dark pictures on black, the title a bright one that fades in from black: the
  // title is there once the screen stayed bright 3 s.
  constexpr double kBright = 40;
  std::vector<Sample> samples;
  std::vector<std::pair<Clock::time_point, double>> cpuAt;
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(90);
  while (Clock::now() < giveUp && waitpid(pid, nullptr, WNOHANG) == 0) {
    cpuAt.emplace_back(Clock::now(), CpuSeconds(pid));
    Watch(screen, pid, Clock::now() + std::chrono::milliseconds(50), samples);
    size_t bright = samples.size();
    while (bright > 0 && samples[bright - 1].brightness >= kBright) --bright;
    if (bright < samples.size() && Seconds(samples[bright].at, samples.back().at) >= 3.0) break;
  }
  std::printf("peak resident, at the title %8.1f MB\n", StatusKb(pid, "VmHWM:") / 1024.0);
  std::printf("resident at the title        %8.1f MB\n", StatusKb(pid, "VmRSS:") / 1024.0);
  // The fade-in: from the last black picture to the first at the title's full brightness.
  const double full = samples.empty() ? 0 : samples.back().brightness;
  size_t end = samples.size();
  while (end > 0 && samples[end - 1].brightness >= kBright) --end;
  while (end < samples.size() && samples[end].brightness < 0.97 * full) ++end;
  size_t begin = std::min(end, samples.size());
  while (begin > 0 && samples[begin - 1].brightness >= 1) --begin;
  if (end >= samples.size() || begin == 0 || end <= begin) {
    std::fprintf(stderr, "the title's fade-in was not seen\n");
  } else {
    const Clock::time_point fadeFrom = samples[begin - 1].at, fadeTo = samples[end].at;
    int pictures = 0;
    for (size_t i = begin; i <= end; ++i) pictures += samples[i].digest != samples[i - 1].digest;
    std::printf("title fade-in               %8.1f fps\n", pictures / Seconds(fadeFrom, fadeTo));
    std::printf("title fade-in length        %8.3f s\n", Seconds(fadeFrom, fadeTo));
    auto cpuNear = [&cpuAt](Clock::time_point at) {
      for (const auto& [when, seconds] : cpuAt)
        if (when >= at) return std::make_pair(when, seconds);
      return cpuAt.back();
    };
    const auto cpuFrom = cpuNear(fadeFrom), cpuTo = cpuNear(fadeTo);
    if (cpuTo.first > cpuFrom.first)
      std::printf("title fade-in CPU           %8.1f %%core\n",
                  100.0 * (cpuTo.second - cpuFrom.second) / Seconds(cpuFrom.first, cpuTo.first));
  }
  const std::vector<std::string> openGl = OpenGlMappings(pid);
  std::printf("OpenGL libraries mapped     %8zu libraries\n", openGl.size());
  for (const std::string& path : openGl) std::printf("  %s\n", path.c_str());
  // The movie libraries come with the first movie; the title shows none.
  std::printf("movie libraries mapped      %8zu libraries\n",
              MappedLibraries(pid, {"libavformat", "libavcodec", "libswscale", "libswresample"}).size());
  if (const char* menus = std::getenv("GAMEWINDOW_MENUS"); menus && std::strcmp(menus, "1") == 0) {
    TourMenus(screen, pid);
    std::printf("peak resident, after the tour%7.1f MB\n", StatusKb(pid, "VmHWM:") / 1024.0);
    std::printf("resident after the tour     %8.1f MB\n", StatusKb(pid, "VmRSS:") / 1024.0);
  }
  Stop(pid);

  // The timeline, for the fade-in's bounds: one line a change.
  if (const char* dump = std::getenv("GAMEWINDOW_TIMELINE")) {
    FILE* out = std::fopen(dump, "w");
    uint64_t last = 0;
    for (const Sample& s : samples)
      if (s.digest != last)
        std::fprintf(out, "%.4f %.2f %016llx\n", Seconds(start, s.at), s.brightness,
                     static_cast<unsigned long long>(s.digest)),
            last = s.digest;
    std::fclose(out);
  }
  return openGl.empty() ? 0 : 1;
}
