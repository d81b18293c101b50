#include "platform/sys/file_errors.h"
#include "platform/sys/files.h"
#include "platform/sys/win32/handle.h"
#include "platform/sys/win32/wide.h"

#include <random>
#include <string>

// A save never leaves the definition file half written:
//
// 1. The new content goes into a new file beside the old one
//    (".SetKolvo.def.XXXXXX"), and is flushed to the disk there.
// 2. ReplaceFileW then puts it in the old file's place in one step; the
//    result keeps the old file's security, attributes, streams and creation
//    time. A file that did not exist yet gets the new one by a rename.
// 3. A file with several hard links would lose them to a replacement: its
//    own bytes are rewritten instead, but only once the complete new
//    content is on the disk beside it, which is removed when the rewrite is
//    on the disk too.
// A symbolic link stays a link: the file it leads to is the one replaced.
// A read-only file, one this user may not write, a folder or a device is
// never replaced, and the old file is left whole whenever a step fails.

namespace platform {

using win32::Handle;
using win32::Widen;

namespace {

// The attributes of the old file that its replacement takes on.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring::size_type LastSeparator(const std::wstring &path) {
  return path.find_last_of(L"\\/");
}

std::wstring DirName(const std::wstring &path) {
  const auto sep = LastSeparator(path);
  if (sep == std::wstring::npos)
    return L".";
  return path.substr(0, sep);
}

std::wstring BaseName(const std::wstring &path) {
  const auto sep = LastSeparator(path);
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// The name of the file that a save really has to replace: symbolic links
// followed to their end. A name that does not exist yet is its own.
std::wstring FinalName(const std::wstring &path) {
  Handle h(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok())
    return path;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(h.get(), name.data(),
                                                static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
    if (n == 0)
      return path;
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.assign(n, L'\0');
  }
}

std::wstring RandomSuffix() {
  static constexpr wchar_t kChars[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::wstring suffix;
  for (int i = 0; i < 6; ++i)
    suffix += kChars[random() % (std::size(kChars) - 1)];
  return suffix;
}

// A new file beside the target, opened for writing by this save alone.
HANDLE CreateTemp(const std::wstring &target, std::wstring &name) {
  const std::wstring prefix = DirName(target) + L"\\." + BaseName(target) + L".";
  for (int tries = 0; tries < 100; ++tries) {
    name = prefix + RandomSuffix();
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      return h;
    if (::GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

// Writes data over the file's own bytes and cuts it to that length: the
// file itself, and so every hard link to it, stays.
bool RewriteInPlace(const std::wstring &target, const Bytes &data) {
  Handle h(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return h.ok() && win32::WriteAll(h.get(), data.data(), data.size()) && ::SetEndOfFile(h.get()) &&
         ::FlushFileBuffers(h.get());
}

} // namespace

void SaveLines(const SystemPath &path, const std::vector<Bytes> &lines) {

  const std::wstring target = FinalName(Widen(path));
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  DWORD links = 1;
  if (existed) {
    // A file the user may not write is not replaced behind its back, even
    // though the folder would let us; and only a file on a disk is ever
    // replaced.
    if ((attributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) != 0)
      throw detail::CannotCreate(path);
    Handle old(::CreateFileW(target.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!old.ok() || ::GetFileType(old.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(old.get(), &info))
      throw detail::CannotCreate(path);
    links = info.nNumberOfLinks;
  }

  std::wstring tempName;
  Handle temp(CreateTemp(target, tempName));
  if (!temp.ok())
    throw detail::CannotCreate(path);
  const auto discard = [&] {
    temp.reset();
    ::DeleteFileW(tempName.c_str());
  };

  const Bytes data = JoinLines(lines);
  if (!win32::WriteAll(temp.get(), data.data(), data.size()) || !::FlushFileBuffers(temp.get())) {
    discard();
    throw detail::WriteError();
  }
  temp.reset();

  if (!existed) {
    if (!::MoveFileExW(tempName.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      discard();
      throw detail::WriteError();
    }
    return;
  }
  if (links > 1) {
    // The complete new content is on the disk under its temporary name
    // before the old file's own bytes are touched; should the rewrite fail
    // part way, that name keeps the one whole copy.
    if (!RewriteInPlace(target, data))
      throw detail::WriteError();
    discard();
    return;
  }
  // ReplaceFileW carries the attributes over itself; set beforehand, they
  // are kept by its equals too.
  ::SetFileAttributesW(tempName.c_str(), attributes & kKeptAttributes);
  if (!::ReplaceFileW(target.c_str(), tempName.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr)) {
    // The old file has been moved out of the way but the new one could not
    // take its name: the new one is the only whole copy and goes there by
    // a rename, or stays where it is.
    if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        ::MoveFileExW(tempName.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
      return;
    if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
      discard();
    throw detail::WriteError();
  }
}

} // namespace platform
