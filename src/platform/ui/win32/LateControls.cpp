/*
 * Keeps the control-making closures of forms made while deferring is on, and runs them in the
 * order they were kept. They run when a form holding one is about to show, after the awaited main
 * form has been shown, or when MakeDeferredControls is called directly. Once they have run,
 * deferring stays off and later forms make their controls at once.
 */
#include "platform/ui/LateControls.h"

#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Loop.h"

#include <utility>
#include <vector>

namespace platform::ui::internal {

namespace {

bool deferring = false;
FormRef<Form> awaited;
std::vector<std::pair<FormRef<Form>, std::function<void()>>> waiting;

} // namespace

void DeferControlsUntilShown(Form *mainForm) {
  deferring = true;
  awaited = mainForm;
}

bool DeferControls(Form *form, std::function<void()> &make) {
  if (!deferring)
    return false;
  waiting.emplace_back(form, std::move(make));
  return true;
}

void MakeDeferredControls() {
  deferring = false;
  // A make may make a form of its own: it is taken as it comes.
  while (!waiting.empty()) {
    // The entry is moved out and erased before make runs. A make that reaches FormShowing
    // re-enters this loop, and it would otherwise find the same entry and run it again.
    auto [form, make] = std::move(waiting.front());
    waiting.erase(waiting.begin());
    // A form freed while it waited leaves a null ref, so its make is dropped.
    if (!form.isNull())
      make();
  }
}

void FormShowing(Form *form) {
  for (const auto &[waitingForm, make] : waiting)
    if (waitingForm.get() == form) {
      // Runs every waiting make, not only this form's, so that creation order holds.
      MakeDeferredControls();
      return;
    }
}

void FormShown(Form *form) {
  // Posted rather than run here, so the makes wait until the main form has been drawn.
  if (deferring && form == awaited.get())
    PostToLoop(MakeDeferredControls);
}

} // namespace platform::ui::internal
