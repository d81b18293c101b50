#include "platform/sys/filename.h"

#include "platform/sys/posix/converter.h"

#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

// The character set of the locale that the environment names (LC_ALL, then
// LC_CTYPE, then LANG), read without touching this process's own locale.
std::string EnvironmentCodeset() {
  locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0))
    return {}; // a locale that is not installed: the C library stays in "C"
  std::string codeset = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  return codeset;
}

bool IsAscii(const std::string &codeset) {
  return codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset == "US-ASCII";
}

// Converts the whole text or gives nullopt.
std::optional<std::string> Strict(detail::Converter &conv, const std::string &in) {
  if (!conv.ok())
    return std::nullopt;
  std::string out;
  if (!conv.Run(in, out, [](std::string &) { return false; }))
    return std::nullopt;
  return out;
}

std::optional<std::string> Strict(const char *to, const char *from, const std::string &in) {
  detail::Converter conv(to, from);
  return Strict(conv, in);
}

} // namespace

std::string FileNameEncoding() {
  const std::string codeset = EnvironmentCodeset();
  return IsAscii(codeset) ? "UTF-8" : codeset;
}

SystemPath Cp932ToSystemPath(const Bytes &name) {
  return Cp932ToSystemPaths({name}).front();
}

std::vector<SystemPath> Cp932ToSystemPaths(const std::vector<Bytes> &names) {
  detail::Converter conv(FileNameEncoding().c_str(), "CP932");
  std::vector<SystemPath> paths;
  paths.reserve(names.size());
  for (const Bytes &name : names)
    paths.push_back(Strict(conv, name).value_or(name));
  return paths;
}

std::optional<Bytes> SystemPathToCp932(const SystemPath &path) {
  return Strict("CP932", FileNameEncoding().c_str(), path);
}

std::string SystemPathToUtf8(const SystemPath &path) {
  detail::Converter conv("UTF-8", FileNameEncoding().c_str());
  std::string out;
  if (!conv.ok()) {
    for (unsigned char c : path)
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(detail::kReplacement);
    return out;
  }
  conv.Run(path, out, [](std::string &o) {
    o += detail::kReplacement;
    return true;
  });
  return out;
}

} // namespace platform
