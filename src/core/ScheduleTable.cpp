#include "core/ScheduleTable.h"

#include "core/DefinitionFile.h"
#include "platform/sys/files.h"

namespace core {

void ScheduleTable::LoadData(const platform::SystemPath &defFile) {
  NextIndex = 1;
  file_ = defFile;
  // Taken before the read, and kept even when the read fails: a change made
  // while the file is being read is seen at the next look, and a file that
  // cannot be read (or may not be trusted) is tried again once it changes,
  // not at every look.
  read_ = platform::IdentifyFile(defFile);
  // Its programs run as this user: a file someone else may have written is
  // not taken in.
  platform::RequireTrusted(defFile, platform::DefinitionUse::Load);
  // A folder of that name is no missing file: reading it gives the open
  // error, as for anything else that is no file.
  if (!platform::FileExists(defFile) && !platform::FolderExists(defFile)) {
    // A first start leaves an empty file for the editor; if even that is
    // impossible the table simply stays empty.
    platform::CreateEmptyFile(defFile);
    read_ = platform::IdentifyFile(defFile);
    return;
  }

  platform::TextFileReader reader(defFile);
  LoadFrom(reader);
}

void ScheduleTable::Refresh() {
  if (!file_ || (read_ && platform::IdentifyFile(*file_) == read_))
    return;
  LoadData(*file_);
}

int64_t ScheduleTable::LoadAndCount(const platform::SystemPath &defFile) {
  NextIndex = 1;
  platform::TextFileReader reader(defFile);
  LoadFrom(reader);
  int64_t lines = NextIndex - 1;
  // Counted, not kept: a line of any length costs nothing here.
  for (; !reader.Eof(); ++lines)
    reader.ReadLine(0);
  return lines;
}

void ScheduleTable::LoadFrom(platform::TextFileReader &reader) {
  NextIndex = 1;
  // The table has room for kSlots entries; later lines are not taken in.
  while (NextIndex <= kSlots && !reader.Eof()) {
    const LineFields f = SplitLine(reader.ReadLine(kKeptLineBytes));
    TimeData &slot = TimeList[static_cast<size_t>(NextIndex)];
    slot.From = f.From;
    slot.To = f.To;
    slot.Time = f.Time;
    // An unknown word must not inherit the code an earlier load left here.
    slot.Week = WeekCode(f.Week).value_or(kNoWeek);
    slot.Fname = f.Fname;
    ++NextIndex;
  }
}

} // namespace core
