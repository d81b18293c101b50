/*
 * Builds the file form and sets its file dialog's default extension.
 */
#include "windows/Files.h"

platform::ui::FormRef<TForm_Files> Form_Files;

TForm_Files::TForm_Files() {
  SetCaption("Form_Files");
  SetTitleButtons(true);
  SetBounds({385, 188, 435, 300});
  SetFont({"ＭＳ Ｐゴシック", 12});
  OpenDialog1.DefaultExt = "bat";
}
