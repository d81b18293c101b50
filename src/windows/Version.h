#pragma once
// The About box (バージョン情報): the program's name, version and icon. One is
// made hidden at start-up; the editor's Help menu (K1Click) makes a new one
// each time and shows it modally; it frees itself when closed.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QLabel>
#include <QPointer>

class TForm_Help : public platform::ui::Form {
  Q_OBJECT
public:
  TForm_Help();

  platform::ui::Button *BitBtn_OK;
  QLabel *Label1;
  QLabel *Image1;
  QLabel *Label2, *Label3, *Label4, *Label5;

  void BitBtn_OKClick();

protected:
  void FormClose(bool &allow) override;
  void keyPressEvent(QKeyEvent *event) override;
};

// The About box made last; empty once it is freed.
extern QPointer<TForm_Help> Form_Help;
