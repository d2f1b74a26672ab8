#include "platform/win32/gdi/GdiHandleTable.h"

#include <algorithm>

namespace vost::gdi {
namespace {

// A handle is the slot's index + 1 in the low half and its generation in the high half; the
// generation starts at 1, so no handle is null or a small constant (the display DC).
uintptr_t Encode(uint32_t index, uint32_t generation) { return (uintptr_t(generation) << 32) | (uintptr_t(index) + 1); }
uint32_t IndexOf(uintptr_t handle) { return uint32_t(handle) - 1; }
uint32_t GenerationOf(uintptr_t handle) { return uint32_t(handle >> 32); }

}  // namespace

// Never destroyed: device contexts and objects may be released while the process exits.
GdiHandleTable& GdiHandleTable::Get() {
  static auto* table = new GdiHandleTable;
  return *table;
}

GdiHandleTable::Slot* GdiHandleTable::Live(const void* handle) const {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const uint32_t index = IndexOf(value);
  if (value == 0 || index >= m_Slots.size()) return nullptr;
  Slot& slot = m_Slots[index];
  return slot.generation == GenerationOf(value) && !slot.Free() ? &slot : nullptr;
}

uintptr_t GdiHandleTable::Claim(Slot filled) {
  uint32_t index;
  if (m_FreeSlots.empty()) {
    index = uint32_t(m_Slots.size());
    m_Slots.emplace_back();
  } else {
    index = m_FreeSlots.back();
    m_FreeSlots.pop_back();
  }
  filled.generation = m_Slots[index].generation;
  m_Slots[index] = std::move(filled);
  return Encode(index, m_Slots[index].generation);
}

HDC GdiHandleTable::AddDC(std::unique_ptr<DeviceContext> dc) {
  std::lock_guard<std::mutex> guard(m_Lock);
  Slot slot;
  slot.dc = std::move(dc);
  return reinterpret_cast<HDC>(Claim(std::move(slot)));
}

HGDIOBJ GdiHandleTable::AddObject(std::unique_ptr<GdiObject> object) {
  std::lock_guard<std::mutex> guard(m_Lock);
  GdiObject* added = object.get();
  Slot slot;
  slot.object = std::move(object);
  added->handle = reinterpret_cast<HGDIOBJ>(Claim(std::move(slot)));
  return added->handle;
}

template <class T>
T* GdiHandleTable::Find(const void* handle, Member<T> member) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  Slot* slot = Live(handle);
  return slot ? (slot->*member).get() : nullptr;
}

template <class T>
std::unique_ptr<T> GdiHandleTable::Take(const void* handle, Member<T> member) {
  std::lock_guard<std::mutex> guard(m_Lock);
  Slot* slot = Live(handle);
  if (!slot || !(slot->*member)) return nullptr;
  if (++slot->generation == 0) slot->generation = 1;
  m_FreeSlots.push_back(IndexOf(reinterpret_cast<uintptr_t>(handle)));
  return std::move(slot->*member);
}

DeviceContext* GdiHandleTable::FindDC(HDC dc) const { return Find(dc, &Slot::dc); }

GdiObject* GdiHandleTable::FindObject(HGDIOBJ object) const { return Find(object, &Slot::object); }

// What a removal frees is deleted outside the lock.
bool GdiHandleTable::RemoveDC(HDC dc) { return Take(dc, &Slot::dc) != nullptr; }

bool GdiHandleTable::RemoveObject(HGDIOBJ object) { return Take(object, &Slot::object) != nullptr; }

size_t GdiHandleTable::CountLive() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return size_t(std::count_if(m_Slots.begin(), m_Slots.end(),
                              [](const Slot& slot) { return slot.dc || (slot.object && !slot.object->stock); }));
}

}  // namespace vost::gdi
