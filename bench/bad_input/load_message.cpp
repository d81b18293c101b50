// load_message FILE: what the clock's loader says of FILE, as its error box
// shows it (the text and a final "."), or "(no message)" and the number of
// entries taken in. The bad-input table takes the message from here, since
// an error box's text cannot be read back from the X server.
#include "core/ScheduleTable.h"
#include "platform/sys/error.h"

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  // 100 slots of texts: too large for the stack of a small probe.
  auto table = std::make_unique<core::ScheduleTable>();
  try {
    table->LoadData(argv[1]);
  } catch (const platform::Error &e) {
    std::printf("%s.\n", e.what());
    return 0;
  } catch (const std::exception &e) {
    std::printf("%s.\n", e.what());
    return 0;
  }
  std::printf("(no message, %d entries)\n", table->NextIndex - 1);
  return 0;
}
