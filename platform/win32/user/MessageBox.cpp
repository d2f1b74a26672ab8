// Message boxes: shown by the display when there is one; without a display the text goes to
// standard error and the answer is the one a test arranged, else the default button (never
// Retry, which would loop). A box up at the session's end, or asked after it, is answered so too.
#include "platform/win32/user/BoxWatch.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"
#include "platform/win32/user/UserText.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace vost::user;

namespace {

struct Button {
  int id;
  const char8_t* label;
};

struct ButtonSet {
  UINT type;
  std::vector<Button> buttons;
};

const std::vector<ButtonSet>& ButtonSets() {
  static const std::vector<ButtonSet> sets = {
      {MB_OK, {{IDOK, u8"OK"}}},
      {MB_OKCANCEL, {{IDOK, u8"OK"}, {IDCANCEL, u8"キャンセル"}}},
      {MB_ABORTRETRYIGNORE, {{IDABORT, u8"中止"}, {IDRETRY, u8"再試行"}, {IDIGNORE, u8"無視"}}},
      {MB_YESNOCANCEL, {{IDYES, u8"はい"}, {IDNO, u8"いいえ"}, {IDCANCEL, u8"キャンセル"}}},
      {MB_YESNO, {{IDYES, u8"はい"}, {IDNO, u8"いいえ"}}},
      {MB_RETRYCANCEL, {{IDRETRY, u8"再試行"}, {IDCANCEL, u8"キャンセル"}}},
  };
  return sets;
}

struct MessageBoxLog {
  std::mutex lock;
  std::deque<int> answers;
  int count = 0;
  std::string text;
  std::string caption;
};

MessageBoxLog& Log() {
  static MessageBoxLog log;
  return log;
}

// How often a box's asking thread, after the session's end, asks whether the window system was
// lost meanwhile while the box's thread still has not returned.
constexpr std::chrono::milliseconds kLostWindowSystemCheck{100};

// About 600 pixels of the display's box font: the text fits an 800 pixel wide screen.
constexpr size_t kBoxColumns = 72;

const char* AsChars(const char8_t* text) { return reinterpret_cast<const char*>(text); }

Uint32 IconFlags(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

std::atomic<VostMessageBoxShower>& StandIn() {
  static std::atomic<VostMessageBoxShower> shower{nullptr};
  return shower;
}

int ShowBox(const SDL_MessageBoxData& box, int* answer) {
  if (VostMessageBoxShower shower = StandIn().load()) return shower(box.message, box.title, answer);
  return SDL_ShowMessageBox(&box, answer);
}

bool ShowsOnDisplay() { return StandIn().load() || !Display::Get().IsHeadless(); }

// A box waiting for its answer on a thread of its own. SDL's box, once closed, raises the window
// that had the keyboard, talking to the window system from the thread that showed it: where the
// window system's connection broke, the display thread holds that connection for good and the
// call never returns. So the asking thread waits for the box, or, at the session's end once the
// window system is lost, returns unanswered and leaves that thread behind.
struct PendingBox {
  std::string text, caption;
  std::vector<SDL_MessageBoxButtonData> buttons;
  SDL_MessageBoxData box{};
  std::mutex lock;
  std::condition_variable changed;
  bool finished = false, sessionEnded = false, answered = false;
  int answer = 0;
};

void ShowPending(const std::shared_ptr<PendingBox>& pending) {
  // The box waits for its answer unless the session ends meanwhile.
  BoxWatch watch([pending] {
    std::lock_guard<std::mutex> guard(pending->lock);
    pending->sessionEnded = true;
    pending->changed.notify_all();
  });
  int answer = -1;
  const bool answered = !BoxWatch::SessionEnded() && ShowBox(pending->box, &answer) == 0 && answer >= 0;
  std::lock_guard<std::mutex> guard(pending->lock);
  pending->finished = true;
  pending->answered = answered;
  pending->answer = answer;
  pending->changed.notify_all();
}

// Whether the box was answered, and with what.
bool AwaitAnswer(PendingBox& pending, int* answer) {
  std::unique_lock<std::mutex> guard(pending.lock);
  pending.changed.wait(guard, [&pending] { return pending.finished || pending.sessionEnded; });
  // The session's end has ended the box's process: the box returns at once, unless its thread
  // waits on a lost window system (asked without this lock: the display's comes first).
  while (!pending.finished) {
    guard.unlock();
    const bool lost = Display::Get().IsLost();
    guard.lock();
    if (lost) return false;
    pending.changed.wait_for(guard, kLostWindowSystemCheck, [&pending] { return pending.finished; });
  }
  *answer = pending.answer;
  return pending.answered;
}

// A box names the window it was raised for (the owner given) as its parent, while that window
// is shown: window managers then keep the box above it, also one that starts after the box is up.
bool ShowOnDisplay(HWND owner, const std::string& text, const std::string& caption, UINT type,
                   const std::vector<Button>& buttons, size_t defaultIndex, int* answer) {
  auto pending = std::make_shared<PendingBox>();
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = i == defaultIndex ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    if (buttons[i].id == IDCANCEL || buttons.size() == 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    pending->buttons.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, AsChars(buttons[i].label)});
  }
  // The display's boxes do not wrap: a long line or path would run past a small screen's edges.
  pending->text = WrapLines(Cp932ToUtf8(text), kBoxColumns);
  pending->caption = Cp932ToUtf8(caption);
  SDL_Window* parent = owner ? Display::Get().ShownSdlWindowOf(owner) : nullptr;
  pending->box = SDL_MessageBoxData{IconFlags(type), parent, pending->caption.c_str(), pending->text.c_str(),
                                    static_cast<int>(pending->buttons.size()), pending->buttons.data(), nullptr};
  try {
    std::thread([pending] { ShowPending(pending); }).detach();
  } catch (const std::system_error&) {
    ShowPending(pending);  // no thread to spare: shown on this one, as the only way left
  }
  return AwaitAnswer(*pending, answer);
}

// With no one to choose, the default button answers, except Retry: it would meet the same
// failure again without end, so the box's way out (Cancel, or Abort) answers instead.
int UnattendedAnswer(const std::vector<Button>& buttons, size_t defaultIndex) {
  if (buttons[defaultIndex].id != IDRETRY) return buttons[defaultIndex].id;
  for (const Button& button : buttons)
    if (button.id == IDCANCEL || button.id == IDABORT) return button.id;
  return buttons[defaultIndex].id;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string body = text ? text : "", title = caption ? caption : "Error";
  std::vector<Button> buttons = ButtonSets().front().buttons;
  for (const ButtonSet& set : ButtonSets())
    if (set.type == (type & 0xF)) buttons = set.buttons;
  size_t defaultIndex = std::min<size_t>((type >> 8) & 0xF, buttons.size() - 1);
  MessageBoxLog& log = Log();
  {
    std::lock_guard<std::mutex> guard(log.lock);
    ++log.count;
    log.text = body;
    log.caption = title;
    if (!log.answers.empty()) {
      int answer = log.answers.front();
      log.answers.pop_front();
      return answer;
    }
  }
  int answer = 0;
  if (ShowsOnDisplay() && ShowOnDisplay(owner, body, title, type, buttons, defaultIndex, &answer)) return answer;
  std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8(title).c_str(), Cp932ToUtf8(body).c_str());
  return UnattendedAnswer(buttons, defaultIndex);
}

void VostPushMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> guard(Log().lock);
  Log().answers.push_back(answer);
}

void VostShowMessageBoxesWith(VostMessageBoxShower shower) { StandIn() = shower; }

void VostClearMessageBoxAnswers() {
  std::lock_guard<std::mutex> guard(Log().lock);
  Log().answers.clear();
}

int VostGetMessageBoxCount() {
  std::lock_guard<std::mutex> guard(Log().lock);
  return Log().count;
}

void VostGetLastMessageBox(char* text, int textSize, char* caption, int captionSize) {
  std::lock_guard<std::mutex> guard(Log().lock);
  auto copy = [](const std::string& from, char* to, int size) {
    if (!to || size <= 0) return;
    size_t n = std::min<size_t>(from.size(), static_cast<size_t>(size - 1));
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
  };
  copy(Log().text, text, textSize);
  copy(Log().caption, caption, captionSize);
}
