#pragma once
// The settings form: made at start-up and kept hidden; nothing reads it.
#include "platform/ui/Form.h"

#include <QCheckBox>
#include <QPointer>

class TForm1 : public platform::ui::Form {
  Q_OBJECT
public:
  TForm1();

  QCheckBox *CheckBox1;
  QCheckBox *CheckBox2;
};

// The idle settings form.
extern QPointer<TForm1> Form1;
