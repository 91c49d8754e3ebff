#pragma once
// A thread's own object of type T, made on the thread's first use and destroyed when the thread
// ends. Reading it is one lookup of the thread's data: the pointer is constant-initialized and
// trivially destroyed, so no guard is checked on the way (in a loaded library every lookup of a
// thread's data is a call).
template <class T>
class LegacyPerThread {
 public:
  static T& get() {
    T* object = current_;
    return object != nullptr ? *object : make();
  }

 private:
  struct Owner {
    T* object = nullptr;
    ~Owner() {
      current_ = nullptr;
      delete object;
    }
  };
  __attribute__((noinline)) static T& make() {
    owner_.object = new T();
    current_ = owner_.object;
    return *current_;
  }

  static thread_local T* current_;
  static thread_local Owner owner_;  // touched only by make(): it ends the object with the thread
};

template <class T>
thread_local T* LegacyPerThread<T>::current_ = nullptr;
template <class T>
thread_local typename LegacyPerThread<T>::Owner LegacyPerThread<T>::owner_;
