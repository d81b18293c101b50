#include "windows/Version.h"

#include <QApplication>
#include <QKeyEvent>

using namespace platform::ui;

QPointer<TForm_Help> Form_Help;

TForm_Help::TForm_Help() {
  setWindowTitle(QStringLiteral("バージョン情報"));
  SetTitleButtons(true);
  SetFixedClientSize(306, 135);
  SetCentreOnFirstShow(true);
  SetControlFont(this, MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
  MakeControls([this] { CreateControls(); });
}

void TForm_Help::CreateControls() {
  Image1 = new QLabel(this);
  Place(Image1, "Image1", 8, 8, 32, 32);
  Image1->setPixmap(XpmPicture(QStringLiteral(":/MAINICON.xpm")));

  const QFont mincho13 = MakeFont(QStringLiteral("ＭＳ 明朝"), 13);
  Label1 = MakeLabel(this, "Label1", QStringLiteral("Ｐｌａｎｄｒｅｌ Ver 1.02"), 56, 8,
                     MakeFont(QStringLiteral("ＭＳ 明朝"), 15));
  Label3 = MakeLabel(this, "Label3", QStringLiteral("１９９７／０８／１２"), 67, 36, mincho13);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("時刻を決めてプログラムを起動する小さな時計"),
                     24, 64, mincho13);
  Label4 = MakeLabel(this, "Label4", QStringLiteral("（Plandrel 開発チーム）"), 64, 88, mincho13);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("ご連絡はプロジェクトの課題管理までどうぞ"), 24,
                     112, mincho13);

  BitBtn_OK = new Button(this, QStringLiteral("OK"));
  Place(BitBtn_OK, "BitBtn_OK", 224, 32, 75, 25);
  SetControlFont(BitBtn_OK, MakeFont(QStringLiteral("ＭＳ ゴシック"), 15));
  BitBtn_OK->OnClick = [this] { BitBtn_OKClick(); };
  // The only control that takes the focus, so Enter always reaches it.
  setFocusProxy(BitBtn_OK);
  BitBtn_OK->setFocus();
}

void TForm_Help::BitBtn_OKClick() {
  close();
}

void TForm_Help::FormClose(bool &allow) {
  (void)allow;
  Release();
}

void TForm_Help::keyPressEvent(QKeyEvent *event) {
  // OK is the only control that takes the focus, so Enter always means OK.
  // Escape is left alone on purpose: the box closes only when asked to.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    BitBtn_OK->click();
    return;
  }
  Form::keyPressEvent(event);
}
