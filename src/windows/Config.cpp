/*
 * Builds the settings form: the constructor sets its caption, bounds and font, and hands
 * CreateControls to MakeControls instead of calling it.
 */
#include "windows/Config.h"

using namespace platform::ui;

FormRef<TForm1> Form1;

TForm1::TForm1() {
  SetCaption("詳細情報設定");
  SetTitleButtons(true);
  SetBounds({218, 322, 435, 300});
  SetFont({"ＭＳ Ｐゴシック", 12});
  MakeControls([this] { CreateControls(); });
}

void TForm1::CreateControls() {
  const Font mincho{"ＭＳ 明朝", 13};
  CheckBox1 = new CheckBox(*this, "CheckBox1", "常に手前に表示", {16, 16, 121, 25});
  CheckBox1->SetFont(mincho);
  CheckBox2 = new CheckBox(*this, "CheckBox2", "時計表示位置を保存する", {16, 48, 169, 17});
  CheckBox2->SetFont(mincho);
  // Tab moves from the first check box to the second.
  SetTabOrder({CheckBox1, CheckBox2});
}
