// The window pictures the display thread lends to a renderer: a frame's rows go straight into the
// picture the window system shows, and the display thread only tells it which rows changed.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace vost::user {

// A window's picture goes round: the display thread offers it once it holds a frame at the frame's
// own size and layout; the renderer borrows it, writes the next frame's changed rows into it and
// returns it; the display thread shows those rows and offers it again. Before the display thread
// writes into, replaces or frees a picture it takes it back: it waits while the renderer has it,
// and keeps aside what the renderer wrote and has not read back, so a frame is never lost.
class WindowLoans {
 public:
  // Display thread: `picture` now holds the frame presented from `holds` (`width` x `height`);
  // lent only where it is that size in X8R8G8B8 rows.
  void Offer(HWND window, const SDL_Surface* picture, const void* holds, int width, int height);
  // Display thread: the picture taken back, as above. True when a returned frame was still to be
  // shown: the window then shows an older frame than its picture holds.
  bool TakeBack(HWND window);
  // Display thread: the pixels of the returned picture, to show the rows written; none when it was
  // taken back since.
  void* Returned(HWND window);
  // Display thread: the returned frame shown (offered again), or not (the picture became invalid).
  void Shown(HWND window, bool shown);

  // Renderer: the picture of `window` for a frame of `width` x `height` that follows the one the
  // window was last given from `shownFrom`, with its row pitch in bytes; none when not on offer.
  void* Borrow(HWND window, int width, int height, const void* shownFrom, int* pitch);
  // Renderer: the borrowed picture handed back, `wrote` rows into it or not.
  void Return(HWND window, bool wrote);
  // Renderer: copies the rows written into the window's picture since the last read back into
  // `pixels` (X8R8G8B8, `pitch` bytes a row), from wherever they are now; without `pixels` they
  // are forgotten. False when nothing was written.
  bool ReadBack(HWND window, void* pixels, int width, int height, int pitch);

 private:
  struct Loan {
    void* pixels = nullptr;  // the picture, while the display thread has not taken it back
    int pitch = 0;
    int width = 0;
    int height = 0;
    const void* holds = nullptr;  // the pixels the frame it holds was presented from
    bool offered = false;
    bool lent = false;            // the renderer writes or reads it
    bool returned = false;        // returned, its rows not yet shown
    bool written = false;         // holds rows the renderer has not read back
    std::vector<uint32_t> kept;   // what the renderer wrote, kept when taken back unread
  };
  Loan* Find(HWND window);

  std::mutex m_Lock;
  std::condition_variable m_HandedBack;  // the renderer let go of a picture
  std::map<HWND, Loan> m_Loans;
};

}  // namespace vost::user
