#pragma once
// Application-modal: while a modal form, a box or the file dialog is up,
// every other window of the program waits for it, as the form library's
// modal show wants.
#include <windows.h>

#include <vector>

namespace platform::ui::win32 {

class Modality {
public:
  // Disables every shown, enabled top-level window of this thread but except.
  explicit Modality(HWND except);
  ~Modality() { Restore(); }
  Modality(const Modality &) = delete;
  Modality &operator=(const Modality &) = delete;
  // Enables them again; done before the modal window goes, so that the
  // system hands the activation back to them rather than to another program.
  void Restore();

private:
  HWND except_;
  std::vector<HWND> disabled_;
};

} // namespace platform::ui::win32
