#pragma once
// The About box (バージョン情報): the program's name, version and icon. One is
// made hidden at start-up; the editor's Help menu (K1Click) makes a new one
// each time and shows it modally; it frees itself when closed.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

class TForm_Help : public platform::ui::Form {
public:
  TForm_Help();

  // The controls: null until made (the start-up box makes them once the
  // clock is on screen).
  platform::ui::Button *BitBtn_OK = nullptr;
  platform::ui::Label *Label1 = nullptr;
  platform::ui::Picture *Image1 = nullptr;
  platform::ui::Label *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;

  void BitBtn_OKClick();

protected:
  void FormClose(bool &allow) override;
  void FormReturnKey() override;

private:
  void CreateControls();
};

// The About box made last; empty once it is freed.
extern platform::ui::FormRef<TForm_Help> Form_Help;
