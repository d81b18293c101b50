#pragma once
// The system's boxes the windows open: the file-open dialog and a question.
#include "platform/sys/text.h"

#include <optional>
#include <string_view>

namespace platform::ui {

class Form;

// The file-open dialog over owner. filter is "description|pattern|..."
// ("*.*" every file); defaultExt is added to a typed name that does not
// exist and has none; lastName, when given, is where the dialog starts.
// Asks before it hands back a file that does not exist. Returns the chosen
// file's full name (CP932) or nullopt when cancelled. Never changes the
// current directory. Raises when the chosen name cannot be held in CP932.
std::optional<Bytes> OpenFileDialog(Form &owner, std::string_view filter,
                                    std::string_view defaultExt, const Bytes &lastName);

// A question over owner with はい / いいえ / キャンセル; text is UTF-8.
enum class Answer { Yes, No, Cancel };
Answer AskYesNoCancel(Form &owner, std::string_view text);

// A notice over owner (UTF-8 text, shown as it stands) with the warning icon
// and one OK button; returns once it is closed.
void ShowWarning(Form &owner, std::string_view text);

} // namespace platform::ui
