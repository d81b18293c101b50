// What every toolkit's application object shares: the forms it made, which
// one is the main form, the end of a session, and freeing them all.
#include "platform/ui/Application.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"

namespace platform::ui {

void Application::Adopt(Form *form) {
  forms_.emplace_back(form);
  if (mainForm_.isNull())
    mainForm_ = form;
}

bool Application::SessionEnding(bool mayAsk) {
  bool allow = true;
  // Last made, first asked: a dialog is asked before the window it sits on.
  for (auto form = forms_.rbegin(); allow && form != forms_.rend(); ++form) {
    Form *shown = form->get();
    if (shown == nullptr || !shown->Visible())
      continue;
    if (!Dispatch([shown, mayAsk, &allow] { shown->FormSessionEnd(mayAsk, allow); }))
      allow = false;
  }
  return allow;
}

void Application::KeepWhatMustNotBeLost() {
  // Nobody will be asked any more: each shown form keeps first what it must
  // not lose, last made first, before any loop returns.
  for (auto form = forms_.rbegin(); form != forms_.rend(); ++form)
    if (Form *shown = form->get(); shown != nullptr && shown->Visible())
      shown->FormEnding();
}

void Application::DestroyForms() {
  // Last made, first gone: a later form may still refer to an earlier one.
  while (!forms_.empty()) {
    Form *form = forms_.back().get();
    forms_.pop_back();
    delete form;
  }
}

} // namespace platform::ui
