// The editor's side of the definition file: bytes split into the list's
// lines, each line into its fields, then the save's bytes and their reading
// back. Everything is checked against the model; a save read back must give
// the very lines that were saved.
#include "Model.h"
#include "core/DefinitionFile.h"
#include "platform/sys/files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view file(reinterpret_cast<const char *>(data), size);

  const std::vector<platform::Bytes> lines = platform::SplitLines(file);
  model::Expect(lines == model::EditorLines(file), "the list's lines");

  for (const platform::Bytes &line : lines) {
    const core::LineFields f = core::SplitLine(line);
    model::Expect(f.From == model::Range(line, 1, 8), "first day");
    model::Expect(f.To == model::Range(line, 11, 18), "last day");
    model::Expect(f.Hour == model::Range(line, 21, 22), "hour");
    model::Expect(f.Minute == model::Range(line, 24, 25), "minute");
    model::Expect(f.Week == model::Range(line, 28, 31), "weekday text");
    model::Expect(f.Fname == model::Range(line, 40, line.size()), "file name");
  }

  const platform::Bytes saved = platform::JoinLines(lines);
  std::string expected;
  for (const platform::Bytes &line : lines)
    expected += line + "\r\n";
  model::Expect(saved == expected, "the saved bytes");
  model::Expect(platform::SplitLines(saved) == lines, "the lines read back after a save");
  return 0;
}
