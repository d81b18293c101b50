#pragma once
// The About box.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QLabel>

class TForm_Help : public platform::ui::Form {
  Q_OBJECT
public:
  TForm_Help();
  ~TForm_Help() override;

  platform::ui::Button *BitBtn_OK;
  QLabel *Label1;
  QLabel *Image1;
  QLabel *Label2, *Label3, *Label4, *Label5;

  void BitBtn_OKClick();

protected:
  void FormClose(bool &allow) override;
  void keyPressEvent(QKeyEvent *event) override;
};
