#pragma once
// The settings form (詳細情報設定): two check boxes that nothing reads. Made
// hidden at start-up, never shown, freed when the program ends.
#include "platform/ui/Form.h"

#include <QCheckBox>
#include <QPointer>

class TForm1 : public platform::ui::Form {
  Q_OBJECT
public:
  TForm1();

  // Null until made, once the clock is on screen.
  QCheckBox *CheckBox1 = nullptr;
  QCheckBox *CheckBox2 = nullptr;

private:
  void CreateControls();
};

// The idle settings form.
extern QPointer<TForm1> Form1;
