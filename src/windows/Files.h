#pragma once
// The file form: holds the settings of a file dialog that is never opened.
// Made hidden at start-up, never shown, freed when the program ends.
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <string>

class TForm_Files : public platform::ui::Form {
public:
  TForm_Files();

  // The settings of the form's file-open dialog; the dialog itself is only
  // ever made when opened, which nothing does.
  struct OpenDialogSettings {
    std::string DefaultExt;
  } OpenDialog1;
};

// The idle file form.
extern platform::ui::FormRef<TForm_Files> Form_Files;
