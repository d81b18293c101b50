/*
 * Answers the command line without a clock. It prints help or the version, runs the schedule
 * check, or refuses anything else with status 2; with no arguments it returns nullopt.
 */
#include "shell/CommandLine.h"

#include "shell/CheckCommand.h"

#include <cstdio>
#include <string>

namespace {

const char kUsage[] =
    "使い方: plandrel [--check [FILE] | --help | --version]\n"
    "\n"
    "引数なしで起動すると時計を表示し、定義ファイル SetKolvo.def（現在のフォルダ）の\n"
    "予定の時刻にプログラムを起動します。\n"
    "\n"
    "  --check [FILE]  定義ファイル（省略時は現在のフォルダの SetKolvo.def）の\n"
    "                  各行が次に起動する日時と、起動しない行はその理由を表示します。\n"
    "                  何も起動しません。終了ステータス: 0 すべて起動する、\n"
    "                  1 起動しない行がある、2 ファイルを読めない\n"
    "  --help          この説明を表示します\n"
    "  --version       版を表示します\n"
    "\n"
    "起動と起動の失敗は標準エラーとシステムログに記録されます（journalctl -t plandrel）。\n";

// Prints the complaint to stderr with a pointer to --help, and returns 2 as the exit status.
int Refuse(const std::string &what) {
  std::fprintf(stderr, "plandrel: %s（--help で使い方を表示します）\n", what.c_str());
  return 2;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char **argv) {
  if (argc <= 1)
    return std::nullopt;
  const std::string first = argv[1];
  if (first == "--help" || first == "--version") {
    if (argc > 2)
      return Refuse("余分な引数 '" + std::string(argv[2]) + "'");
    // The version line is built at compile time from the PLANDREL_VERSION macro.
    std::fputs(first == "--help" ? kUsage : "Plandrel " PLANDREL_VERSION "\n", stdout);
    return 0;
  }
  if (first == "--check") {
    if (argc > 3)
      return Refuse("余分な引数 '" + std::string(argv[3]) + "'");
    // A lone "-" is taken as a file name, not an option: "--check -x" is refused, while "--check
    // -" checks a file named "-".
    if (argc == 3 && argv[2][0] == '-' && argv[2][1] != '\0')
      return Refuse("--check の後に不明なオプション '" + std::string(argv[2]) + "'");
    return RunCheck(argc == 3 ? std::optional<std::string>(argv[2]) : std::nullopt);
  }
  // "-" alone and plain words such as "foo" fall through to the extra-argument refusal.
  if (first.size() > 1 && first[0] == '-')
    return Refuse("不明なオプション '" + first + "'");
  return Refuse("余分な引数 '" + first + "'");
}
