#include "windows/Config.h"

#include "platform/ui/Controls.h"

using namespace platform::ui;

QPointer<TForm1> Form1;

TForm1::TForm1() {
  setWindowTitle(QStringLiteral("詳細情報設定"));
  SetTitleButtons(true);
  move(218, 322);
  resize(435, 300);
  SetControlFont(this, MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
  MakeControls([this] { CreateControls(); });
}

void TForm1::CreateControls() {
  const QFont mincho = MakeFont(QStringLiteral("ＭＳ 明朝"), 13);
  CheckBox1 = new QCheckBox(QStringLiteral("常に手前に表示"), this);
  Place(CheckBox1, "CheckBox1", 16, 16, 121, 25);
  SetControlFont(CheckBox1, mincho);
  CheckBox2 = new QCheckBox(QStringLiteral("時計表示位置を保存する"), this);
  Place(CheckBox2, "CheckBox2", 16, 48, 169, 17);
  SetControlFont(CheckBox2, mincho);
  setTabOrder(CheckBox1, CheckBox2);
}
