#pragma once
// A kernel handle closed on every path. Internal to the plain platform
// library's Windows half.
#include <windows.h>

namespace platform::win32 {

class Handle {
public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (ok())
      ::CloseHandle(h_);
    h_ = h;
  }
  HANDLE release() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

private:
  HANDLE h_;
};

// ReadFile that reads up to `size` bytes; -1 on failure.
inline long long ReadSome(HANDLE h, char *buf, size_t size) {
  DWORD got = 0;
  const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!::ReadFile(h, buf, want, &got, nullptr))
    return -1;
  return got;
}

inline bool WriteAll(HANDLE h, const char *data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(h, data, chunk, &written, nullptr) || written == 0)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

} // namespace platform::win32
