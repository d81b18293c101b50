#include "platform/sys/program.h"

#include "platform/sys/win32/wide.h"

#include <cctype>
#include <cstdint>

// What Windows starts: CreateProcessW runs a program image (an "MZ" file
// with a PE header, whatever its extension: .exe and .com as a rule) and
// hands a batch file (.bat, .cmd) to the command interpreter. The file's
// extension is never added and never looked up in the file associations.

namespace platform {

namespace {

bool EndsWithNoCase(const std::string &name, const char *suffix) {
  const std::string s(suffix);
  if (name.size() < s.size())
    return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - s.size() + i])) != s[i])
      return false;
  return true;
}

uint32_t Le32(const std::string &bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

// An "MZ" image: a PE program, unless its header, where the bytes read
// reach it, says it is an old MS-DOS one that 64-bit Windows cannot run.
std::optional<std::string> ImageProblem(const std::string &head) {
  constexpr size_t kPeOffsetAt = 0x3C;
  if (head.size() < kPeOffsetAt + 4)
    return std::nullopt;
  const uint32_t pe = Le32(head, kPeOffsetAt);
  if (pe > head.size() || head.size() - pe < 4)
    return std::nullopt;
  if (head.compare(pe, 4, std::string("PE\0\0", 4)) == 0)
    return std::nullopt;
  return std::string("このシステムでは動かない古い MS-DOS の実行形式です");
}

} // namespace

std::optional<std::string> ProgramProblem(const Bytes &name, const SystemPath &systemName,
                                          const Probe &probe) {
  if (name.empty())
    return std::string("プログラム名がありません");
  const FileFacts facts = probe(systemName);
  if (!facts.refusal.empty())
    return facts.refusal;
  switch (facts.error) {
  case 0:
    break;
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    // A name written for the other system: a folder from the root of the
    // current drive is rare here, a POSIX path is not.
    if (name[0] == '/')
      return std::string("/ で始まる、別のシステムの名前です");
    return std::string("プログラムがありません");
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_FILENAME_EXCED_RANGE:
    return std::string("このシステムでは使えないファイル名です");
  case ERROR_ACCESS_DENIED:
    return std::string("このユーザーには実行が許されていません（途中のフォルダに入れません）");
  default:
    return "プログラムを調べられません: " + win32::ErrorText(static_cast<DWORD>(facts.error));
  }
  if (!facts.regular)
    return std::string("通常のファイルではありません");
  if (!facts.executable)
    return std::string("このユーザーには実行が許されていません");
  if (EndsWithNoCase(systemName, ".bat") || EndsWithNoCase(systemName, ".cmd"))
    return std::nullopt;
  // Unreadable to us says nothing of CreateProcessW, which needs the right
  // to execute alone.
  if (!facts.readable)
    return std::nullopt;
  if (facts.head.compare(0, 2, "MZ") == 0)
    return ImageProblem(facts.head);
  if (facts.head.compare(0, 4,
                         "\x7F"
                         "ELF") == 0)
    return std::string("別のシステムの実行形式です");
  if (facts.head.compare(0, 2, "#!") == 0)
    return std::string("別のシステムのスクリプトです（#! 行はこのシステムでは読まれません）");
  return std::string(
      "システムが起動できる形式ではありません（実行形式でもバッチファイルでもありません）");
}

} // namespace platform
