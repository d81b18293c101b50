#include "windows/Files.h"

#include "platform/ui/Controls.h"

QPointer<TForm_Files> Form_Files;

TForm_Files::TForm_Files() {
  setWindowTitle(QStringLiteral("Form_Files"));
  SetTitleButtons(true);
  move(385, 188);
  resize(435, 300);
  SetControlFont(this, platform::ui::MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
  OpenDialog1.DefaultExt = QStringLiteral("bat");
}
