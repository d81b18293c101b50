#include "platform/sys/program.h"

#include <algorithm>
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

// A "#!" line read as the kernel reads it: after "#!" and blanks the
// interpreter, up to the next blank or the line's end; after more blanks its
// one argument, the rest of the line without its trailing blanks. The line
// ends at LF (or NUL), so a CR before it belongs to the interpreter's name or
// to the argument.
struct InterpreterLine {
  std::string name, argument;
};

InterpreterLine ReadInterpreterLine(const std::string &head) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const size_t end = std::min(head.find_first_of(std::string("\n\0", 2), 2), head.size());
  size_t i = 2;
  while (i < end && blank(head[i]))
    ++i;
  const size_t nameStart = i;
  while (i < end && !blank(head[i]))
    ++i;
  InterpreterLine line;
  line.name = head.substr(nameStart, i - nameStart);
  while (i < end && blank(head[i]))
    ++i;
  size_t argumentEnd = end;
  while (argumentEnd > i && blank(head[argumentEnd - 1]))
    --argumentEnd;
  line.argument = head.substr(i, argumentEnd - i);
  return line;
}

std::optional<std::string> InterpreterProblem(const std::string &head, const Probe &probe) {
  const InterpreterLine line = ReadInterpreterLine(head);
  const std::string &interpreter = line.name;
  if (interpreter.empty())
    return std::string("#! 行にプログラム名がありません");
  const FileFacts facts = probe(interpreter);
  if (facts.error != 0 || !facts.regular || !facts.executable) {
    if (interpreter.back() == '\r' && interpreter.size() > 1)
      return std::string("#! 行が CR LF で終わっています（CR までがプログラム名になります）");
    return "#! 行のプログラム " + PrintableName(interpreter) + " を起動できません";
  }
  // The interpreter starts, but with a CR in its argument: "sh -e\r" knows
  // no such option, "env bash\r" finds no such program.
  if (line.argument.find('\r') != std::string::npos) {
    if (line.argument.back() == '\r')
      return std::string("#! 行が CR LF で終わっています（CR までが引数になります）");
    return "#! 行の引数 " + PrintableName(line.argument) + " に CR があります";
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string> ProgramProblem(const Bytes &name, const SystemPath &systemName,
                                          const Probe &probe) {
  if (name.empty())
    return std::string("プログラム名がありません");
  const FileFacts facts = probe(systemName);
  if (!facts.refusal.empty())
    return facts.refusal;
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
