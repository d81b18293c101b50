// The system's file dialog and a question box of our own (Box.h), over the
// Win32 API.
#include "platform/ui/Dialogs.h"

#include "platform/sys/error.h"
#include "platform/sys/win32/wide.h"
#include "platform/ui/Application.h"
#include "platform/ui/Text.h"
#include "platform/ui/win32/Box.h"
#include "platform/ui/win32/Modality.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/TimerQueue.h"

#include <commdlg.h>

#include <vector>

namespace platform::ui {

namespace {

// "desc|pattern|desc|pattern" -> the dialog's list of pairs, each part ended
// by a NUL and the list by another.
std::wstring FilterList(std::string_view filter) {
  std::wstring list = Wide(filter);
  for (wchar_t &c : list)
    if (c == L'|')
      c = L'\0';
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

} // namespace

std::optional<Bytes> OpenFileDialog(Form &owner, std::string_view filter,
                                    std::string_view defaultExt, const Bytes &lastName) {
  const std::wstring filters = FilterList(filter);
  const std::wstring extension = Wide(defaultExt);
  std::vector<wchar_t> file(32768, L'\0');
  std::wstring folder;
  if (const std::optional<std::wstring> last = platform::win32::Cp932ToWide(lastName);
      last && !last->empty()) {
    const size_t slash = last->find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : last->substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? *last : last->substr(slash + 1);
    name.copy(file.data(), std::min(name.size(), file.size() - 1));
  }

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner.GetNative().window;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = DWORD(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The current directory is where the schedule lives: the dialog must not
  // move it. A name that does not exist is asked about before it is taken.
  dialog.Flags = OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                 OFN_CREATEPROMPT | OFN_ENABLESIZING;

  // The dialog runs a loop of its own: the timers come through it, and the
  // program's other windows wait as they do for a modal form.
  win32::Modality modality(dialog.hwndOwner);
  win32::TimerQueue::Instance().EnterSystemLoop();
  const BOOL chosen = GetOpenFileNameW(&dialog);
  win32::TimerQueue::Instance().LeaveSystemLoop();
  modality.Restore();
  if (!chosen)
    return std::nullopt;
  const std::wstring name(file.data());
  const std::optional<Bytes> bytes = platform::win32::WideToCp932(name);
  if (!bytes)
    throw Error(UnrepresentableMessage(Utf16(name)));
  return bytes;
}

Answer AskYesNoCancel(Form &owner, std::string_view text) {
  const int pressed =
      win32::ShowBox(owner.GetNative().window, Wide(Application::Instance().Title()), Wide(text),
                     win32::BoxIcon::Question, {{L"はい", L"いいえ", L"キャンセル"}, 0, 2});
  return pressed == 0 ? Answer::Yes : pressed == 1 ? Answer::No : Answer::Cancel;
}

void ShowWarning(Form &owner, std::string_view text) {
  win32::ShowBox(owner.GetNative().window, Wide(Application::Instance().Title()), Wide(text),
                 win32::BoxIcon::Warning, {{L"OK"}, 0, 0});
}

} // namespace platform::ui
