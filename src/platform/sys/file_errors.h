#pragma once
// What the file operations share between the two systems' halves: their
// errors, worded once (each half says which of them its own error codes come
// to), and the open file the readers read. Internal to the plain platform
// library.
#include "platform/sys/error.h"
#include "platform/sys/filename.h"

#include <cstddef>
#include <cstdint>

namespace platform::detail {

// What went wrong at an open or a read, as the loader tells the user.
enum class FileFault { NotFound, BadName, TooManyOpen, AccessDenied, Other };

// "ﾌｧｲﾙが見つかりません" and the rest; Other names the system's code.
Error FileFaultError(FileFault fault, long long code);
// "ﾌｧｲﾙ %s は開けません"
Error CannotOpen(const SystemPath &path);
// "ﾌｧｲﾙ %s は大きすぎて開けません (64 MB まで)"
Error TooLarge(const SystemPath &path);
// "ﾌｧｲﾙ %s を作成できません"
Error CannotCreate(const SystemPath &path);
// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
Error WriteError();

// A file open for reading, as the system holds it. Only a file on a disk is
// opened: anything else (a folder, a FIFO, a device, a socket) raises
// CannotOpen without ever waiting on it; other failures raise the error of
// their cause. Others may read, write and rename the file meanwhile. On
// Linux a rewrite in place that was cut short is finished first, or its
// complete copy is what is read.
class ReadOnlyFile {
public:
  explicit ReadOnlyFile(const SystemPath &path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile &) = delete;
  ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

  // The size the system tells (0 for a kernel file that tells none).
  unsigned long long Size() const;
  // Up to `size` bytes into buf; 0 at the end.
  size_t Read(char *buf, size_t size);

private:
  std::intptr_t native_; // the descriptor, or the handle
};

} // namespace platform::detail
