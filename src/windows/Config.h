#pragma once
// The settings form (詳細情報設定): two check boxes that nothing reads. Made
// hidden at start-up, never shown, freed when the program ends.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

class TForm1 : public platform::ui::Form {
public:
  TForm1();

  // Null until made, once the clock is on screen.
  platform::ui::CheckBox *CheckBox1 = nullptr;
  platform::ui::CheckBox *CheckBox2 = nullptr;

private:
  void CreateControls();
};

// The idle settings form.
extern platform::ui::FormRef<TForm1> Form1;
