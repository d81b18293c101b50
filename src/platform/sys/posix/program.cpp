#include "platform/sys/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

bool IsCp932Lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A name written for the other system: a drive letter in front, or a
// backslash as a character of its own (0x5C is also the second byte of
// characters such as 表 and ソ, which are no separators).
std::optional<std::string> ForeignName(const Bytes &name) {
  const char drive = name.empty() ? '\0' : name[0];
  if (name.size() >= 2 && name[1] == ':' &&
      ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')))
    return "ドライブ名 " + name.substr(0, 2) + " で始まる、別のシステムの名前です";
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsCp932Lead(static_cast<unsigned char>(name[i])))
      ++i;
    else if (name[i] == '\\')
      return std::string("\\ で区切られた、別のシステムの名前です");
  }
  return std::nullopt;
}

// The interpreter of a "#!" line, read as the kernel reads it: after "#!"
// and blanks, up to the next blank or the line's end. The line's end is LF,
// so a CR before it belongs to the name.
std::string Interpreter(const std::string &head) {
  size_t i = 2;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
    ++i;
  const size_t start = i;
  while (i < head.size() && head[i] != ' ' && head[i] != '\t' && head[i] != '\n' && head[i] != '\0')
    ++i;
  return head.substr(start, i - start);
}

std::optional<std::string> InterpreterProblem(const std::string &head, const Probe &probe) {
  const std::string interpreter = Interpreter(head);
  if (interpreter.empty())
    return std::string("#! 行にプログラム名がありません");
  const FileFacts facts = probe(interpreter);
  if (facts.error == 0 && facts.regular && facts.executable)
    return std::nullopt;
  if (interpreter.back() == '\r' && interpreter.size() > 1)
    return std::string("#! 行が CR LF で終わっています（CR までがプログラム名になります）");
  return "#! 行のプログラム " + PrintableName(interpreter) + " を起動できません";
}

} // namespace

std::optional<std::string> ProgramProblem(const Bytes &name, const SystemPath &systemName,
                                          const Probe &probe) {
  if (name.empty())
    return std::string("プログラム名がありません");
  const FileFacts facts = probe(systemName);
  if (facts.error == ENOENT || facts.error == ENOTDIR) {
    if (auto foreign = ForeignName(name))
      return foreign;
    return std::string("プログラムがありません");
  }
  if (facts.error == EACCES)
    return std::string("このユーザーには実行が許されていません（途中のフォルダに入れません）");
  if (facts.error != 0)
    return std::string("プログラムを調べられません: ") + std::strerror(facts.error);
  if (!facts.regular)
    return std::string("通常のファイルではありません");
  if (!facts.executable)
    return std::string("このユーザーには実行が許されていません");
  // Unreadable to us says nothing of exec, which needs no read permission
  // for a compiled program.
  if (!facts.readable)
    return std::nullopt;
  if (facts.head.compare(0, 4,
                         "\x7F"
                         "ELF") == 0)
    return std::nullopt;
  if (facts.head.compare(0, 2, "#!") == 0)
    return InterpreterProblem(facts.head, probe);
  if (facts.head.compare(0, 2, "MZ") == 0)
    return std::string("別のシステムの実行形式です");
  return std::string("システムが起動できる形式ではありません（#! 行も実行形式もありません）");
}

} // namespace platform
