#pragma once
// The file form: holds the settings of a file dialog that is never opened.
// Made hidden at start-up, never shown, freed when the program ends.
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TForm_Files : public platform::ui::Form {
  Q_OBJECT
public:
  TForm_Files();

  // The settings of the form's file-open dialog; the dialog itself is only
  // ever made when opened, which nothing does.
  struct OpenDialogSettings {
    QString DefaultExt;
  } OpenDialog1;
};

// The idle file form.
extern QPointer<TForm_Files> Form_Files;
