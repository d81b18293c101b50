// What every toolkit's application object shares: the forms it made, which
// one is the main form, running and ending the program, the end of a
// session, and freeing them all.
#include "platform/ui/Application.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/LateControls.h"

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

int Application::Run() {
  if (mainForm_.isNull())
    return 0;
  mainForm_->Show();
  // The main form's show handler may have closed it already, or an end
  // may have been asked for while its error box was open.
  if (!ending_ && !mainForm_.isNull() && mainForm_->Visible()) {
    running_ = true;
    RunMessageLoop();
    running_ = false;
  }
  DestroyForms();
  return 0;
}

void Application::End() {
  ending_ = true;
  KeepWhatMustNotBeLost();
  if (!mainForm_.isNull())
    mainForm_->Close();
  // Whatever the main form said, every loop returns, and so will any loop
  // started later: the modal boxes, the editor's and the message loop's.
  EndLoops();
}

void Application::DeferControlsUntilMainFormShown() {
  internal::DeferControlsUntilShown(mainForm_);
}

void Application::FormClosed(Form *form) {
  // Outside Run's loop there is nothing to end; ending the loops then would
  // make every later modal loop return at once.
  if (running_ && form == mainForm_.get())
    EndMessageLoop();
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
