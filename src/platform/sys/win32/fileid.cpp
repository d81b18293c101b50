#include "platform/sys/fileid.h"

#include "platform/sys/win32/handle.h"
#include "platform/sys/win32/wide.h"

namespace platform {

namespace {

// FILETIME and the change time count 100 ns steps since 1601-01-01 UTC.
constexpr int64_t kStepsFrom1601To1970 = 116444736000000000;

void Split(int64_t steps, int64_t &seconds, int64_t &nanoseconds) {
  const int64_t since1970 = steps - kStepsFrom1601To1970;
  seconds = since1970 / 10000000;
  nanoseconds = since1970 % 10000000 * 100;
}

} // namespace

// Which file: the volume's serial number and the file's index on it. The
// change time is the system's own, which no program can set back.
std::optional<FileIdentity> IdentifyFile(const SystemPath &path) {
  win32::Handle h(::CreateFileW(win32::Widen(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!h.ok() || !::GetFileInformationByHandle(h.get(), &info) ||
      !::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic))
    return std::nullopt;
  FileIdentity id;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  Split(basic.LastWriteTime.QuadPart, id.modifiedSeconds, id.modifiedNanoseconds);
  Split(basic.ChangeTime.QuadPart, id.changedSeconds, id.changedNanoseconds);
  return id;
}

} // namespace platform
