#include "windows/Version.h"

using namespace platform::ui;

FormRef<TForm_Help> Form_Help;

TForm_Help::TForm_Help() {
  SetCaption("バージョン情報");
  SetTitleButtons(true);
  SetClientSize(306, 135);
  SetCentreOnFirstShow(true);
  SetFont({"ＭＳ Ｐゴシック", 12});
  MakeControls([this] { CreateControls(); });
}

void TForm_Help::CreateControls() {
  Image1 = new Picture(*this, "Image1", {8, 8, 32, 32});
  Image1->LoadResource("MAINICON");

  const Font mincho13{"ＭＳ 明朝", 13};
  Label1 = new Label(*this, "Label1", "Ｐｌａｎｄｒｅｌ Ver 1.02", {56, 8}, Font{"ＭＳ 明朝", 15});
  Label3 = new Label(*this, "Label3", "１９９７／０８／１２", {67, 36}, mincho13);
  Label2 =
      new Label(*this, "Label2", "時刻を決めてプログラムを起動する小さな時計", {24, 64}, mincho13);
  Label4 = new Label(*this, "Label4", "（Plandrel 開発チーム）", {64, 88}, mincho13);
  Label5 =
      new Label(*this, "Label5", "ご連絡はプロジェクトの課題管理までどうぞ", {24, 112}, mincho13);

  BitBtn_OK = new Button(*this, "BitBtn_OK", "OK", {224, 32, 75, 25});
  BitBtn_OK->SetFont({"ＭＳ ゴシック", 15});
  BitBtn_OK->OnClick = [this] { BitBtn_OKClick(); };
  // The only control that takes the focus, so Enter always reaches it.
  SetActiveControl(*BitBtn_OK);
}

void TForm_Help::BitBtn_OKClick() {
  Close();
}

void TForm_Help::FormClose(bool &allow) {
  (void)allow;
  Release();
}

void TForm_Help::FormReturnKey() {
  // OK is the only control that takes the focus, so Enter always means OK.
  // Escape is left alone on purpose: the box closes only when asked to.
  if (BitBtn_OK != nullptr)
    BitBtn_OK->Click();
}
