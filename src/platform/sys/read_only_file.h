#pragma once
// The file the readers read, one implementation in each system's half.
// Internal to the plain platform library.
#include "platform/sys/filename.h"

#include <cstddef>
#include <cstdint>

namespace platform::detail {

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
