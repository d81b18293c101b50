#include "platform/sys/filename.h"

#include "platform/sys/win32/wide.h"

namespace platform {

// The system's names are UTF-16; ours for it are their UTF-8 form, which
// holds every one of them.
std::string FileNameEncoding() {
  return "UTF-8";
}

SystemPath Cp932ToSystemPath(const Bytes &name) {
  return Cp932ToSystemPaths({name}).front();
}

std::vector<SystemPath> Cp932ToSystemPaths(const std::vector<Bytes> &names) {
  std::vector<SystemPath> paths;
  paths.reserve(names.size());
  for (const Bytes &name : names) {
    const auto wide = win32::Cp932ToWide(name);
    paths.push_back(wide ? win32::Narrow(*wide) : name);
  }
  return paths;
}

std::optional<Bytes> SystemPathToCp932(const SystemPath &path) {
  return Utf8ToCp932(path);
}

std::string SystemPathToUtf8(const SystemPath &path) {
  return win32::Narrow(win32::Widen(path));
}

} // namespace platform
