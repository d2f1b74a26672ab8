// The handles of GDI objects and device contexts: an index into one table and the generation of
// its slot, so a deleted handle is refused even after its slot holds a new object.
#pragma once

#include "platform/win32/gdi/GdiObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vost::gdi {

class GdiHandleTable {
 public:
  static GdiHandleTable& Get();

  HDC AddDC(std::unique_ptr<DeviceContext> dc);
  // Also records the handle in the object, so a device context can name what it holds.
  HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
  // Null for a handle that is not live, or not of the kind asked.
  DeviceContext* FindDC(HDC dc) const;
  GdiObject* FindObject(HGDIOBJ object) const;
  bool RemoveDC(HDC dc);
  bool RemoveObject(HGDIOBJ object);
  // Live DCs and objects, stock objects not counted.
  size_t CountLive() const;

 private:
  struct Slot {
    uint32_t generation = 1;
    std::unique_ptr<DeviceContext> dc;
    std::unique_ptr<GdiObject> object;
    bool Free() const { return !dc && !object; }
  };

  template <class T>
  using Member = std::unique_ptr<T> Slot::*;

  GdiHandleTable() = default;
  // The slot the handle names while it is live; null otherwise. Under m_Lock.
  Slot* Live(const void* handle) const;
  uintptr_t Claim(Slot filled);
  template <class T>
  T* Find(const void* handle, Member<T> member) const;
  // Frees the slot for reuse under a new generation; the caller deletes what it held.
  template <class T>
  std::unique_ptr<T> Take(const void* handle, Member<T> member);

  mutable std::mutex m_Lock;
  mutable std::vector<Slot> m_Slots;
  std::vector<uint32_t> m_FreeSlots;
};

}  // namespace vost::gdi
