#pragma once
// A guarded reference to a form: it empties itself when the form is freed, so
// a global such as Form_Timer2 never points at a freed window.
#include <memory>

namespace platform::ui {

template <class F> class FormRef {
public:
  FormRef() = default;
  FormRef(F *form) { *this = form; } // NOLINT: a reference is made from a form
  FormRef &operator=(F *form) {
    form_ = form;
    life_ = form != nullptr ? form->Life() : std::weak_ptr<const void>();
    return *this;
  }

  // The form, or nullptr once it has been freed (or when there never was one).
  F *get() const { return life_.expired() ? nullptr : form_; }
  operator F *() const { return get(); } // NOLINT: used where a form is
  F *operator->() const { return get(); }
  bool isNull() const { return get() == nullptr; }

private:
  F *form_ = nullptr;
  std::weak_ptr<const void> life_;
};

} // namespace platform::ui
