#pragma once
// The settings form: made at start-up and kept hidden; nothing reads it.
#include "platform/ui/Form.h"

#include <QCheckBox>

class TForm1 : public platform::ui::Form {
  Q_OBJECT
public:
  TForm1();

  QCheckBox *CheckBox1;
  QCheckBox *CheckBox2;
};
