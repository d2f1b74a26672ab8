/*
 * Keeps one loan per window under a single lock and moves it round by flags: Offer sets `offered`,
 * Borrow turns that into `lent`, Return turns that into `returned`, and Shown offers the picture
 * again. TakeBack can break in at any point; it waits for `lent` to clear, then saves unread rows
 * in `kept`. ReadBack takes the newest rows from the picture or from `kept`, whichever has them.
 */
#include "platform/win32/user/WindowLoans.h"

#include <algorithm>
#include <cstring>

namespace vost::user {
namespace {

void CopyRows(const void* from, int fromPitch, void* to, int toPitch, int width, int height) {
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(to) + size_t(y) * size_t(toPitch),
                static_cast<const uint8_t*>(from) + size_t(y) * size_t(fromPitch), size_t(width) * 4);
}

// CopyRows counts four bytes a pixel and a borrower writes through a bare pointer, so other
// formats and surfaces that need locking are refused.
bool Lendable(const SDL_Surface* picture, int width, int height) {
  return picture && picture->w == width && picture->h == height &&
         picture->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(picture);
}

}  // namespace

// Call with m_Lock held. Map entries stay put when others come or go, so the pointer outlasts a
// wait until this window's own entry is erased.
WindowLoans::Loan* WindowLoans::Find(HWND window) {
  auto it = m_Loans.find(window);
  return it == m_Loans.end() ? nullptr : &it->second;
}

void WindowLoans::Offer(HWND window, const SDL_Surface* picture, const void* holds, int width, int height) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (!holds || !Lendable(picture, width, height)) return;
  Loan& loan = m_Loans[window];
  loan.pixels = picture->pixels;
  loan.pitch = picture->pitch;
  loan.width = width;
  loan.height = height;
  loan.holds = holds;
  loan.offered = true;
}

bool WindowLoans::TakeBack(HWND window) {
  std::unique_lock<std::mutex> guard(m_Lock);
  Loan* loan = Find(window);
  if (!loan) return false;
  // Cleared before the wait, or the renderer could borrow the picture again between letting go and
  // this thread waking.
  loan->offered = false;
  m_HandedBack.wait(guard, [loan] { return !loan->lent; });
  if (loan->written) {
    // `kept` is packed without row padding, whatever the picture's pitch: 640 x 480 takes 307200
    // pixels at 2560 bytes a row.
    loan->kept.resize(size_t(loan->width) * size_t(loan->height));
    CopyRows(loan->pixels, loan->pitch, loan->kept.data(), loan->width * 4, loan->width, loan->height);
    loan->written = false;
  }
  const bool unshown = loan->returned;
  // With nothing kept the loan has no more use; otherwise it stays without a picture until
  // ReadBack collects the rows.
  if (loan->kept.empty()) {
    m_Loans.erase(window);
  } else {
    loan->returned = false;
    loan->pixels = nullptr;
  }
  return unshown;
}

void* WindowLoans::Returned(HWND window) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const Loan* loan = Find(window);
  return loan && loan->returned ? loan->pixels : nullptr;
}

void WindowLoans::Shown(HWND window, bool shown) {
  std::lock_guard<std::mutex> guard(m_Lock);
  Loan* loan = Find(window);
  if (!loan) return;
  loan->returned = false;
  if (!shown || !loan->pixels) return;
  // The picture is now itself the source of the frame shown, so the next Borrow matches only when
  // `shownFrom` is the pointer the last Borrow gave.
  loan->holds = loan->pixels;
  loan->offered = true;
}

void* WindowLoans::Borrow(HWND window, int width, int height, const void* shownFrom, int* pitch) {
  std::lock_guard<std::mutex> guard(m_Lock);
  Loan* loan = Find(window);
  if (!loan || !loan->offered || loan->lent || !shownFrom || loan->holds != shownFrom || loan->width != width ||
      loan->height != height)
    return nullptr;
  loan->offered = false;
  loan->lent = true;
  *pitch = loan->pitch;
  return loan->pixels;
}

void WindowLoans::Return(HWND window, bool wrote) {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    Loan* loan = Find(window);
    if (!loan) return;
    loan->lent = false;
    loan->returned = true;
    // Rows from an earlier borrow may still be unread, so a return without writing must not clear
    // the flag.
    loan->written = loan->written || wrote;
  }
  m_HandedBack.notify_all();
}

bool WindowLoans::ReadBack(HWND window, void* pixels, int width, int height, int pitch) {
  std::unique_lock<std::mutex> guard(m_Lock);
  Loan* loan = Find(window);
  if (!loan) return false;
  const bool read = pixels && (loan->written || !loan->kept.empty());
  // Only the overlap is copied: a 640 x 480 loan read into 800 x 600 leaves the rest of `pixels`
  // untouched.
  const int rowWidth = std::min(width, loan->width), rows = std::min(height, loan->height);
  if (read && loan->written) {
    // Read outside the lock, lent meanwhile: the display thread only reads the picture until it
    // takes it back, which waits for this.
    const void* picture = loan->pixels;
    const int picturePitch = loan->pitch;
    loan->lent = true;
    guard.unlock();
    CopyRows(picture, picturePitch, pixels, pitch, rowWidth, rows);
    guard.lock();
    loan->lent = false;
    m_HandedBack.notify_all();
  } else if (read) {
    CopyRows(loan->kept.data(), loan->width * 4, pixels, pitch, rowWidth, rows);
  }
  loan->written = false;
  // The swap releases the memory as well as emptying the vector, which clear() would not.
  std::vector<uint32_t>().swap(loan->kept);
  if (!loan->pixels) m_Loans.erase(window);
  return read;
}

}  // namespace vost::user
