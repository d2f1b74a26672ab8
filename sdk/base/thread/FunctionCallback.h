// Bound callbacks: a call without arguments on a global routine or on an object's member
// function, and the reference-counted holder through which threads and timers keep them.
#pragma once

namespace VostGameSDK4th::Base::Template {

class function_callback {
 public:
  virtual void Call() = 0;
  virtual ~function_callback() = default;
  // Rebinds a member-function callback to another object; the base only logs.
  virtual void inner_bind(void* object);
};

class function_callback_v : public function_callback {};

template <class T>
class function_callback_vm0 : public function_callback_v {
 public:
  typedef void (T::*Function)();
  function_callback_vm0(T* object, Function function) : m_Object(object), m_Function(function) {}
  void Call() override { (m_Object->*m_Function)(); }
  void inner_bind(void* object) override { m_Object = static_cast<T*>(object); }

 private:
  T* m_Object;
  Function m_Function;
};

template <class R>
class function_callback_obj;

// Shares one callback between copies; the last copy deletes it.
template <>
class function_callback_obj<void> {
 public:
  class ref_object {
   public:
    explicit ref_object(function_callback* callback) : m_Callback(callback), m_Count(1) {}
    virtual ~ref_object() { delete m_Callback; }
    function_callback* m_Callback;
    int m_Count;
  };

  function_callback_obj() : m_Ref(new ref_object(nullptr)) {}
  explicit function_callback_obj(function_callback* callback) : m_Ref(new ref_object(callback)) {}
  function_callback_obj(const function_callback_obj& other) : m_Ref(other.m_Ref) { ++m_Ref->m_Count; }
  function_callback_obj& operator=(const function_callback_obj& other) {
    if (m_Ref != other.m_Ref) {
      ++other.m_Ref->m_Count;
      _Release();
      m_Ref = other.m_Ref;
    }
    return *this;
  }
  ~function_callback_obj() { _Release(); }

  function_callback* Get() const { return m_Ref->m_Callback; }
  // Deletes the held callback (for every copy) and holds the new one from now on.
  void Replace(function_callback* callback) {
    delete m_Ref->m_Callback;
    m_Ref->m_Callback = callback;
  }
  void Call() const {
    if (m_Ref->m_Callback) m_Ref->m_Callback->Call();
  }

 private:
  // Out of line: inlined into a function that holds several copies, GCC follows the path on which
  // an earlier copy's release deletes the shared object and reports the later copies' releases as
  // uses after free, a path their counts rule out.
  void _Release();

  ref_object* m_Ref;
};

}  // namespace VostGameSDK4th::Base::Template
