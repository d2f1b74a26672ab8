// A reference the platform itself holds on a COM object: released when the holder goes.
#pragma once

#include <cstddef>
#include <utility>

namespace vost::com {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference of its own on `object`.
  explicit ComPtr(T* object) : m_Object(object) {
    if (m_Object) m_Object->AddRef();
  }
  // Adopts a reference already counted for the holder (a new object's first one).
  static ComPtr Adopt(T* object) {
    ComPtr held;
    held.m_Object = object;
    return held;
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_Object) {}
  ComPtr(ComPtr&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_Object, other.m_Object);
    return *this;
  }
  ~ComPtr() {
    if (m_Object) m_Object->Release();
  }

  T* Get() const { return m_Object; }
  T* operator->() const { return m_Object; }
  T& operator*() const { return *m_Object; }
  explicit operator bool() const { return m_Object != nullptr; }
  // Hands the reference over to the caller (an out-parameter of a COM call).
  T* Detach() { return std::exchange(m_Object, nullptr); }
  void Reset() { ComPtr().Swap(*this); }
  void Swap(ComPtr& other) noexcept { std::swap(m_Object, other.m_Object); }

 private:
  T* m_Object = nullptr;
};

}  // namespace vost::com
