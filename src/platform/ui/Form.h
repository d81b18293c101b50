#pragma once
// Base of every window: fixed client size, show/close events routed through
// the dispatch, modal show and release.
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QMenuBar;

namespace platform::ui {

class ModalShow;

// Where a window whose outer frame is `frame` goes so that it lies wholly
// inside `area`, moved the least distance: its own place when it fits. A
// window larger than the area keeps its top-left corner inside it.
QPoint PlaceInside(const QRect &frame, const QRect &area);

class Form : public QWidget {
  Q_OBJECT
public:
  explicit Form(QWidget *parent = nullptr);
  ~Form() override;

  // Client area of exactly w x h pixels that the user cannot resize; below
  // the main menu when the form has one.
  void SetFixedClientSize(int w, int h);
  // Gives the form a main menu named name that holds menus, along the top
  // of the form, and puts client, the widget that holds the controls, below
  // it. The menu bar is made, and measured, just before the form is first
  // shown: made, a menu bar loads its style's pictures (and Qt's image
  // plugins with them), and measured, its font.
  void SetMainMenu(const char *name, const QList<QMenu *> &menus, QWidget *client);
  // The main menu bar; none until the form is first shown.
  QMenuBar *MainMenu() const;
  // Gives control (the form itself or one of its widgets) its font. Until
  // the form is first shown the font is only noted, and given just before:
  // a form made hidden and never shown loads no font of its own and lays
  // out no text in it.
  void SetControlFont(QWidget *control, const QFont &font);

  void setVisible(bool visible) override;
  // Title-bar buttons: close and minimize always, maximize when asked.
  void SetTitleButtons(bool maximize);
  // Centre on the screen the first time the form is shown.
  void SetCentreOnFirstShow(bool centre) { centre_ = centre; }
  // Keep the place the form was moved to whenever the whole window fits on
  // its screen; where it does not, move it the least distance that does.
  void SetKeepOnScreen(bool keep) { keepOnScreen_ = keep; }

  // Makes the form a dialog of owner: it stays above it, and while it is
  // shown modally, minimizing or restoring either takes the other along.
  void SetOwner(QWidget *owner);

  // Shows the form application-modally and returns when it is closed.
  void ShowModal();
  // Frees the form once the event being handled is done; a form released
  // during its own modal show is freed once that show has returned.
  void Release();

protected:
  // Makes the form's controls by running make: at once, or, while the
  // application defers them, once the main form is on screen (or sooner,
  // when this form is shown or a timer runs). Everything only a control
  // needs belongs in make; the form's own title, size and timers do not.
  void MakeControls(std::function<void()> make);

  // Called before the form is first drawn each time it goes hidden -> shown.
  virtual void FormShow() {}
  // Called on every close request; an error raised in it is shown and
  // cancels the close. Set allow to false to keep the form open.
  virtual void FormClose(bool &allow) { (void)allow; }
  // Called on a shown form when the desktop session ends; it may ask the
  // user (when mayAsk) and set allow to false to keep the session going.
  virtual void FormSessionEnd(bool mayAsk, bool &allow) {
    (void)mayAsk;
    (void)allow;
  }
  // Called on a shown form when the program is ending and nobody can be
  // asked any more (a signal ends it): what must not be lost is kept here.
  // No box can be shown now, so it must not raise.
  virtual void FormEnding() {}
  // Return or Enter was pressed on the form itself, not taken by one of its
  // controls; an error raised in it is shown.
  virtual void FormReturnKey() {}
  friend class Application;

  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void MoveOntoScreen();
  void MakeMainMenu();
  void PlaceMenuAndClient();

  QSize clientSize_;
  QByteArray menuName_;
  QList<QPointer<QMenu>> menus_;
  QPointer<QMenuBar> menu_;
  QPointer<QWidget> client_;
  // The fonts to give when the form is first shown; dressed_ once given.
  std::optional<QFont> formFont_;
  std::vector<std::pair<QPointer<QWidget>, QFont>> controlFonts_;
  bool dressed_ = false;

  bool centre_ = false;
  bool keepOnScreen_ = false;
  bool centred_ = false;
  ModalShow *modal_ = nullptr; // set while ShowModal runs
  bool releaseAfterModal_ = false;
};

} // namespace platform::ui
