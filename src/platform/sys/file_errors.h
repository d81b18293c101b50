#pragma once
// The errors the file operations raise, worded once for every system; each
// system's half says which of them its own error codes come to. Internal to
// the plain platform library.
#include "platform/sys/error.h"
#include "platform/sys/filename.h"

namespace platform::detail {

// What went wrong at an open or a read, as the loader tells the user.
enum class FileFault { NotFound, BadName, TooManyOpen, AccessDenied, Other };

// "ﾌｧｲﾙが見つかりません" and the rest; Other names the system's code.
Error FileFaultError(FileFault fault, long long code);
// "ﾌｧｲﾙ %s は開けません"
Error CannotOpen(const SystemPath &path);
// "ﾌｧｲﾙ %s は大きすぎて開けません (64 MB まで)"
Error TooLarge(const SystemPath &path);
// "ﾌｧｲﾙ %s を作成できません"
Error CannotCreate(const SystemPath &path);
// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
Error WriteError();

} // namespace platform::detail
