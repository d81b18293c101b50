#pragma once
// An error raised by a platform operation. Program code never catches it: the
// event dispatch of the ui layer shows it in the error box and goes on.
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
  // message: UTF-8 text as the user is to read it (without the final ".").
  explicit Error(const std::string &message) : std::runtime_error(message) {}
};

} // namespace platform
