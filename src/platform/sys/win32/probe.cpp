/*
 * Gathers what can be learned of a program file before it is started: whether a relative name is
 * refused for the current folder, the error on looking it up, whether it is a regular file,
 * whether this user may execute it, and its first bytes. The caller judges these facts.
 */
#include "platform/sys/probe.h"

#include "platform/sys/win32/handle.h"
#include "platform/sys/win32/trust.h"
#include "platform/sys/win32/wide.h"

namespace platform {

FileFacts LookAtFile(const std::string &name) {
  FileFacts facts;
  // Looking goes on after a refusal, so the other facts are still filled.
  if (win32::IsRelativeName(name))
    facts.refusal = win32::CurrentFolderDistrust().value_or("");
  const std::wstring wide = win32::Widen(name);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    // The Win32 code is kept, and the other facts keep their defaults.
    facts.error = static_cast<int>(::GetLastError());
    return facts;
  }
  facts.regular = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  if (!facts.regular)
    return facts;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The right that CreateProcessW needs of this user.
  facts.executable = win32::Handle(::CreateFileW(wide.c_str(), FILE_EXECUTE, share, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
                         .ok();

  // 256 bytes: the program header's start, and its signature's place in
  // every program of ours and most others.
  win32::Handle h(::CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  // A pipe or other non-disk file gets no head, and readable keeps its default.
  if (!h.ok() || ::GetFileType(h.get()) != FILE_TYPE_DISK)
    return facts;
  char buf[256];
  size_t got = 0;
  bool failed = false;
  // Reads until 256 bytes are in, the file ends (n is 0) or a read fails (n is negative): a
  // 10-byte file gives a 10-byte head.
  while (got < sizeof buf) {
    const long long n = win32::ReadSome(h.get(), buf + got, sizeof buf - got);
    failed = n < 0;
    if (n <= 0)
      break;
    got += static_cast<size_t>(n);
  }
  facts.readable = !failed;
  if (facts.readable)
    facts.head.assign(buf, got);
  return facts;
}

} // namespace platform
