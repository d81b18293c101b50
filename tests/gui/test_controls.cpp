// The form library stand-in under test: the application object and its error
// box, the event dispatch, forms, and every control with its change rules.
#include "ModalHelper.h"

#include "platform/sys/error.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Timer.h"
#include "platform/ui/qt/Native.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Bytes;
using platform::Cp932;
using namespace platform::ui;

namespace {

// Counts the runs of a handler.
struct Count {
  // How many times the handlers made from this counter have run, all of them added together.
  int runs = 0;
  // Each call makes a new handler that adds to runs. The handler holds this, so the Count must
  // outlive every handler it made.
  Handler operator()() {
    return [this] { ++runs; };
  }
};

// Types text as a keyboard with an input method delivers it: one key event
// per character, surrogate pairs kept together.
void TypeText(QWidget *widget, const QString &text) {
  // Steps through the text in UTF-16 units; a character outside the basic plane is two of them.
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A pair, such as the one that makes "😀", is sent as one character; a high surrogate with
    // nothing after it is sent alone.
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, n);
    // Key code 0 and the character as the event's text, as an input method delivers it; no key of
    // the test keyboard is needed.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &release);
    // Moves past the low surrogate already sent; the loop's own step then goes on to the next
    // character.
    i += n - 1;
  }
}

// What an error box showed, read while it is open; then it is answered.
struct BoxSeen {
  // Filled only when the box is a QMessageBox; otherwise the defaults below stay.
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  Qt::WindowModality modality = Qt::NonModal;
};

// The returned action holds seen by reference, so seen must live until the box has been answered.
ModalHelper::Action ReadAndPress(BoxSeen &seen, const QString &button) {
  return [&seen, button](QWidget *widget) {
    // A box that is not a message box is still pressed, so the test does not stop on it.
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      for (QAbstractButton *b : box->buttons())
        seen.buttons.append(ModalHelper::Plain(b->text()));
      seen.modality = box->windowModality();
    }
    // Builds the press action and runs it on the same box at once.
    ModalHelper::Press(button)(widget);
  };
}

QString OkText() {
  // Qt's own (translated) label of the error box's only button.
  QMessageBox probe(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
  // The mnemonic is stripped so the text matches what Plain gives for the box under test, whatever
  // translation Qt loaded.
  return ModalHelper::Plain(probe.button(QMessageBox::Ok)->text());
}

// The font the toolkit makes of a Japanese font name and a character height.
QFont MakeFont(const QString &face, int charHeight) {
  // The toolkit's own conversion of a font name and height, so the comparisons hold against what a
  // control would get for the same pair.
  return ToQFont({face.toStdString(), charHeight});
}

// Shows a form and waits until it is on screen.
bool ShowOnScreen(Form &form) {
  form.Show();
  // Show returns before the window is exposed, so the wait follows it.
  return QTest::qWaitForWindowExposed(WidgetOf(form));
}

// A form whose handlers the test sets.
class ProbeForm : public Form {
public:
  // Run from FormShow after the counter and exposure have been noted, when set.
  std::function<void()> onShow;
  // Gets the close handler's allow flag: it may refuse by setting it false, or throw.
  std::function<void(bool &)> onClose;
  int shows = 0;
  int closes = 0;
  // Returns that reach the form itself because no control took them.
  int returnKeys = 0;
  // Whether the window was already exposed when FormShow ran; the tests want it false, so that the
  // handler runs before anything is drawn.
  bool exposedAtShow = false;

protected:
  void FormReturnKey() override { ++returnKeys; }
  void FormShow() override {
    ++shows;
    QWindow *window = WidgetOf(*this)->windowHandle();
    // A window not yet created has no handle and counts as not exposed.
    exposedAtShow = window != nullptr && window->isExposed();
    if (onShow)
      onShow();
  }
  void FormClose(bool &allow) override {
    ++closes;
    if (onClose)
      onClose(allow);
  }
};

// A form that makes its one control through MakeControls; the make notes
// the form's name in log, and whether the main form was on screen by then.
class LateForm : public ProbeForm {
public:
  LateForm(std::string name, std::vector<std::string> &log, const FormRef<ProbeForm> &mainForm) {
    // The control is made through a callback so the application can put it off. name and mainForm
    // are copies; log is shared with the test and must outlive the form.
    MakeControls([this, name, &log, mainForm] {
      label = new Label(*this, "label", "late", {0, 0});
      // mainForm is a FormRef and reads null once its form is freed, which then counts as not on
      // screen.
      QWindow *window = mainForm ? WidgetOf(*mainForm)->windowHandle() : nullptr;
      const bool onScreen = window != nullptr && window->isExposed();
      // For example "a after" for form a once the main form was exposed, "a before" otherwise.
      log.push_back(name + (onScreen ? " after" : " before"));
    });
  }
  // Null until the deferred callback has run.
  Label *label = nullptr;
};

// The eight day words in CP932, in this order; the tests pick them by index, so 1 is 月曜, 2 火曜, 3
// 木曜, 5 金曜, 6 土曜 and 7 日曜.
std::vector<Bytes> Words() {
  std::vector<Bytes> words;
  for (const char *w : {"毎日", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜", "日曜"})
    words.push_back(Cp932(w));
  return words;
}

} // namespace

// Qt Test runs the private slots in the order declared, and each name_data slot supplies the rows
// for the slot of the same name.
class ControlsTest : public QObject {
  Q_OBJECT

private slots:
  // ---- application object
  void xpmPictureReadsWhatQtsReaderReads();
  void titleFromProgramPath_data();
  void titleFromProgramPath();
  void applicationTitleAndJapaneseQtTexts();
  void japaneseFontNamesFindIpaFonts_data();
  void japaneseFontNamesFindIpaFonts();
  void offscreenWhenThereIsNoDisplay();
  void errorBoxLooksAsRequired();
  void dispatchEndsHandlerAndShowsError_data();
  void dispatchEndsHandlerAndShowsError();
  void dispatchWithoutErrorShowsNothing();
  void deferredErrorComesFromTheLoop();
  void timerRunsOnBehindItsOwnErrorBox();
  void timerErrorIsNotStackedOnItsOwnOpenBox();
  void timerOnABeatIsArmedWithItsDelay();
  void timersOnOneBeatRunInOneWakeUp_data();
  void timersOnOneBeatRunInOneWakeUp();
  void nestedErrorEndsInnerHandlerOnly();

  // ---- controls
  void panelShowsBytesDecodedWithBevel_data();
  void panelShowsBytesDecodedWithBevel();
  void panelDoubleClickAndButtonClickRunHandlers();
  void buttonShowsTheFocusHoweverItCame();
  void buttonPressedFromTheKeyboard_data();
  void buttonPressedFromTheKeyboard();
  void returnNoControlTakesReachesTheForm_data();
  void returnNoControlTakesReachesTheForm();
  void panelFitsACaptionSetBeforeItIsShown();
  void editProgramChangesRunHandlerOnlyWhenChanged();
  void editTypingEncodesAndRunsHandler();
  void editRefusesTextCp932CannotHold_data();
  void editRefusesTextCp932CannotHold();
  void editLimitsOnlyWhatTheUserTypes();
  void fitDateMask_data();
  void fitDateMask();
  void maskEditSetTextRunsHandlerOnlyWhenChanged();
  void maskEditTyping_data();
  void maskEditTyping();
  void maskEditPasteAndLetters();
  void comboBoxTypedTextSelectsOnlyAnEqualItem();
  void comboBoxUserPicksAndProgramSets();
  void comboBoxRefusesTextCp932CannotHold();
  void comboBoxSetBeforeItIsShown_data();
  void comboBoxSetBeforeItIsShown();
  void scrollBarSetPosition_data();
  void scrollBarSetPosition();
  void scrollBarUserSteps();
  void scrollBarShowsFocus();
  void listBoxRowsAreSixteenHigh();
  void listBoxAddKeepsByteOrder_data();
  void listBoxAddKeepsByteOrder();
  void listBoxIndexOutOfRange();
  void listBoxProgramSelectionRunsNothing();
  void listBoxUserSelectionRunsOnClick();
  void listBoxAddAndDeleteKeepTheSelectedLine();

  // ---- forms and dialogs
  void formShowRunsBeforeTheFormIsDrawn();
  void deferredControlsAreMadeOnceTheMainFormIsOnScreen();
  void deferredControlsAreMadeSoonerWhenNeeded();
  void formCloseRules_data();
  void formCloseRules();
  void formCentresOnFirstShowOnly();
  void formGivesFontsAndPlacesItsMenuWhenFirstShown();
  void placeInsideMovesTheLeastDistance_data();
  void placeInsideMovesTheLeastDistance();
  void formKeptOnScreenWhereItDoesNotFit();
  void showModalReturnsWhenClosedAndSurvivesRelease();
  void showModalEndsWhenItsFormIsDeleted();
  void ownedModalFormAndOwnerMinimizeTogether();
  void askYesNoCancel_data();
  void askYesNoCancel();
  void openFileDialogFiltersAndFullName();
  void openFileDialogStartsAtLastNameAndCancels();
  void openFileDialogAsksBeforeANewFile_data();
  void openFileDialogAsksBeforeANewFile();
  void openFileDialogRefusesNameCp932CannotHold();
  void openFileDialogListsTheProgramsTheUserCanRun();
  void openFileDialogTakesAnExistingNameAsTyped_data();
  void openFileDialogTakesAnExistingNameAsTyped();
  void openFileDialogColumnsAreReadable();

  // Last: the message loop destroys every adopted form when it ends.
  void runEndsWhenMainFormClosesAndDestroysForms();
};

// ---------------------------------------------------------------- application

void ControlsTest::xpmPictureReadsWhatQtsReaderReads() {
  // QTemporaryDir removes the folder, the picture file with it, when the test returns.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("icon.xpm"));
  // An XPM picture 4 wide and 3 high, three colours, one character per pixel; "." is transparent.
  const QByteArray xpm = "/* XPM */\n"
                         "static const char *icon[] = {\n"
                         "\"4 3 3 1\",\n"
                         "\". c None\",\n"
                         "\"r c #FF0000\",\n"
                         "\"w c #FFFFFF\",\n"
                         "\".rw.\",\n"
                         "\"rrww\",\n"
                         "\"w..r\"};\n";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(xpm);
  file.close();
  // Qt's own XPM reader gives the reference picture.
  const QImage read(path, "XPM");
  QVERIFY(!read.isNull());
  // Qt's picture is converted to the format XpmPicture gives, so only the pixels are compared, not
  // how they are stored.
  QCOMPARE(XpmPicture(path).toImage(), read.convertToFormat(XpmPicture(path).toImage().format()));

  // A file one row short, or none at all, gives no picture.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Cut just before the last row's quote: two of the three rows, and no closing brace.
  file.write(xpm.left(xpm.lastIndexOf("\"w..r")));
  file.close();
  QVERIFY(XpmPicture(path).isNull());
  QVERIFY(XpmPicture(dir.filePath(QStringLiteral("none.xpm"))).isNull());
}

void ControlsTest::titleFromProgramPath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  // The title is the file name up to its first full stop, with the first letter upper case and the
  // rest lower: "MY.PROG.exe" keeps "MY" and gives "My"; a name that starts with a full stop
  // leaves nothing.
  QTest::newRow("plain") << "/x/plandrel"
                         << "Plandrel";
  QTest::newRow("from the first full stop on") << "/x/MY.PROG.exe"
                                               << "My";
  QTest::newRow("no folder") << "a"
                             << "A";
  QTest::newRow("mixed case") << "/usr/bin/PlanDrel"
                              << "Plandrel";
  QTest::newRow("relative") << "build/timer.sh"
                            << "Timer";
  QTest::newRow("dot first") << "/x/.hidden"
                             << "";
}

void ControlsTest::titleFromProgramPath() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(TitleFromProgramPath(path), title);
}

void ControlsTest::applicationTitleAndJapaneseQtTexts() {
  // This program's file is test_controls, which by the rule above gives "Test_controls".
  QCOMPARE(QString::fromStdString(Application::Instance().Title()),
           QStringLiteral("Test_controls"));
  // Qt's own button texts come from its Japanese translation.
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

void ControlsTest::japaneseFontNamesFindIpaFonts_data() {
  QTest::addColumn<QString>("asked");
  QTest::addColumn<QString>("found");
  // The proportional names too get the IPA fonts with half-width digits.
  QTest::newRow("P Mincho") << "ＭＳ Ｐ明朝"
                            << "IPAMincho";
  QTest::newRow("Mincho") << "ＭＳ 明朝"
                          << "IPAMincho";
  QTest::newRow("P Gothic") << "ＭＳ Ｐゴシック"
                            << "IPAGothic";
  QTest::newRow("Gothic") << "ＭＳ ゴシック"
                          << "IPAGothic";
}

void ControlsTest::japaneseFontNamesFindIpaFonts() {
  QFETCH(QString, asked);
  QFETCH(QString, found);
  // Qt's substitution table must send the Japanese name to the IPA font, case aside.
  QVERIFY(QFont::substitutes(asked).contains(found, Qt::CaseInsensitive));
  // And a font made through the toolkit must really resolve to it: QFontInfo reports the family in
  // use.
  QCOMPARE(QFontInfo(MakeFont(asked, 16)).family(), found);
}

void ControlsTest::offscreenWhenThereIsNoDisplay() {
  // What start-up picks, as "platform-name QT_QPA_PLATFORM-seen-by-programs",
  // and what it said on the standard error.
  struct Picked {
    QString out, err;
  };
  // Runs this same program with --platform-name, which main answers by printing the platform and
  // QT_QPA_PLATFORM as the child sees them.
  const auto pick = [](const QProcessEnvironment &env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--platform-name")});
    // 30 s at most; "(no answer)" then fails the comparisons that follow with a readable value.
    if (!child.waitForFinished(30000))
      return Picked{QStringLiteral("(no answer)"), QString()};
    // trimmed drops the newline that printf ends the line with.
    return Picked{QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
                  QString::fromUtf8(child.readAllStandardError())};
  };
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // All three removed, so the child has no display of any kind and no platform named.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // No display at all: offscreen, and the programs started later do not
  // inherit the choice.
  Picked picked = pick(env);
  // "(unset)": start-up chose offscreen without putting the choice into the environment, so
  // programs started later choose for themselves.
  QCOMPARE(picked.out, QStringLiteral("offscreen (unset)"));
  // With no display named at all, start-up says nothing on the standard error.
  QVERIFY2(!picked.err.contains(QStringLiteral("plandrel")), qPrintable(picked.err));
  // A display that names no reachable X server: said once, in Japanese like
  // every other text, then offscreen.
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
  picked = pick(env);
  QCOMPARE(picked.out, QStringLiteral("offscreen (unset)"));
  // Exactly one line carries the notice, naming the display that was asked for.
  QCOMPARE(picked.err.split(QLatin1Char('\n'))
               .count(QStringLiteral(
                   "plandrel: ディスプレイ \":9999\" を開けません。ウィンドウなしで動き続けます")),
           1);
  // Qt's own English warnings about the display are not passed through.
  QVERIFY2(!picked.err.contains(QStringLiteral("display")), qPrintable(picked.err));
  // A platform the user chose is left alone.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
  // A chosen platform is both used and left in the environment as it was.
  QCOMPARE(pick(env).out, QStringLiteral("minimal minimal"));
}

void ControlsTest::errorBoxLooksAsRequired() {
  BoxSeen seen;
  // The helper's timer answers the box from within the box's own loop, so ShowError returns once
  // the box has been pressed.
  ModalHelper helper(ReadAndPress(seen, OkText()));
  Application::Instance().ShowError("ﾌｧｲﾙ /tmp/x は開けません");
  QVERIFY(helper.Answered());
  QCOMPARE(seen.caption, QString::fromStdString(Application::Instance().Title()));
  // The box adds a full stop to the message it was given.
  QCOMPARE(seen.text, QStringLiteral("ﾌｧｲﾙ /tmp/x は開けません."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, QStringList{OkText()});
  // The box blocks every window of the application, not only one.
  QCOMPARE(seen.modality, Qt::ApplicationModal);
}

void ControlsTest::dispatchEndsHandlerAndShowsError_data() {
  QTest::addColumn<bool>("platformError");
  QTest::newRow("platform error") << true;
  QTest::newRow("other exception") << false;
}

void ControlsTest::dispatchEndsHandlerAndShowsError() {
  QFETCH(bool, platformError);
  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  bool after = false;
  // Dispatch runs the handler, catches what it throws, shows it in the error box and returns
  // false.
  const bool ok = Dispatch([&] {
    if (platformError)
      throw platform::Error("'ab' は整数ではありません");
    throw std::runtime_error("'ab' は整数ではありません");
    after = true;
  });
  // false: the handler ended by an exception.
  QVERIFY(!ok);
  // Nothing after the throw ran.
  QVERIFY(!after);
  QVERIFY(helper.Answered());
  // A platform::Error and any other exception show their text alike, with the full stop added.
  QCOMPARE(seen.text, QStringLiteral("'ab' は整数ではありません."));
}

void ControlsTest::dispatchWithoutErrorShowsNothing() {
  // Any box that comes is closed and counted, so a wrong box cannot hold the test.
  NoModalGuard guard;
  int runs = 0;
  QVERIFY(Dispatch([&] { ++runs; }));
  // An empty handler is skipped and counts as success.
  QVERIFY(Dispatch(Handler()));
  // Without an error the deferred form runs its handler at once and returns true; the runs count
  // checked next shows both handlers ran.
  QVERIFY(DispatchDeferred([&] { ++runs; }));
  QCOMPARE(runs, 2);
  QTest::qWait(0); // lets a wrongly deferred box come out
  QCOMPARE(guard.Count(), 0);
}

void ControlsTest::deferredErrorComesFromTheLoop() {
  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  // Returns false as soon as the handler has thrown; the box is left for the event loop.
  const bool ok = DispatchDeferred([] { throw platform::Error("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"); });
  QVERIFY(!ok);
  // The handler has returned and no box has blocked it.
  QVERIFY(!helper.Answered());
  // The box comes once the loop runs, inside Wait, and is answered there.
  QVERIFY(helper.Wait());
  QCOMPARE(seen.text, QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
}

void ControlsTest::timerRunsOnBehindItsOwnErrorBox() {
  // A 5 ms period.
  Timer timer(nullptr, 5);
  // The QTimer underneath, read to check its kind.
  const QTimer &qtimer = timer.GetNative().timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    // Only the first tick fails; the later ones just count.
    if (ticks == 1)
      throw platform::Error("tick");
  };
  QVERIFY(timer.Enabled());
  // PreciseTimer keeps to the millisecond rather than to Qt's default coarse timing.
  QCOMPARE(qtimer.timerType(), Qt::PreciseTimer);
  int ticksWhileOpen = 0;
  ModalHelper helper([&](QWidget *box) {
    // The box is open: the same timer keeps running its handler.
    const int at = ticks;
    // The box's own loop runs the timer: three more ticks must come while the box is open.
    if (QTest::qWaitFor([&] { return ticks >= at + 3; }))
      ticksWhileOpen = ticks - at;
    // Then the box is answered as a user would answer it.
    ModalHelper::Press(OkText())(box);
  });
  QVERIFY(helper.Wait());
  QVERIFY(ticksWhileOpen >= 3);
  // Stopped, so it does not tick on into later tests.
  timer.SetEnabled(false);
}

void ControlsTest::timerErrorIsNotStackedOnItsOwnOpenBox() {
  BoxCounter boxes;
  // The timer throws whatever message holds at the time, so the test can change the error while
  // the timer runs.
  std::string message = "'' は整数ではありません";
  Timer timer(nullptr, 5);
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    // Every tick fails.
    throw platform::Error(message);
  };
  int shownWhileOpen = 0, shownForAnother = 0;
  ModalHelper helper([&](QWidget *box) {
    // The timer fails again and again behind its open box.
    const int at = ticks;
    // Five failing ticks with the box open, then 20 ms more for any box still on its way.
    QVERIFY(QTest::qWaitFor([&] { return ticks >= at + 5; }));
    QTest::qWait(20);
    // Still one: the same error from the same timer opens no second box while its own is open.
    shownWhileOpen = boxes.shown;
    // Another error is not the same one: it gets a box of its own.
    message = "'26 401' は整数ではありません";
    // The other text opens a second box, which BoxCounter closes as soon as it shows.
    if (QTest::qWaitFor([&] { return boxes.shown >= 2; }))
      shownForAnother = boxes.shown;
    ModalHelper::Press(OkText())(box);
  });
  QVERIFY(helper.Wait());
  QCOMPARE(shownWhileOpen, 1);
  QVERIFY(shownForAnother >= 2);
  // Once its box is answered, the same error opens a box again.
  message = "'' は整数ではありません";
  QTest::qWait(20);
  // The count once the first box has been answered.
  const int answered = boxes.shown;
  // The same error now opens a box again; polled until it does.
  QTRY_VERIFY(boxes.shown > answered);
  timer.SetEnabled(false);
  QTest::qWait(20); // the boxes still on their way come out and are closed
}

void ControlsTest::timerOnABeatIsArmedWithItsDelay() {
  // Period 100 ms.
  Timer timer(nullptr, 100);
  const QTimer &qtimer = timer.GetNative().timer;
  int asked = 0, ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  // The beat function gives the delay to the next beat: 7 the first time, then 8, 9 and so on, as
  // asked grows with every call.
  timer.FollowBeat([&] { return 7 + asked++; });
  // Armed at once from the beat, not after a first period.
  QCOMPARE(qtimer.interval(), 7);
  // The period stays as given; only the arming follows the beat.
  QCOMPARE(timer.Period(), 100);
  QTRY_VERIFY(ticks >= 2);
  QVERIFY(qtimer.interval() != 7); // asked anew at each expiry
  // A handler that stops its timer leaves it stopped.
  timer.OnTimer = [&] {
    ++ticks;
    timer.SetEnabled(false);
  };
  const int before = ticks;
  // Exactly one more tick, the one that stops the timer.
  QTRY_COMPARE(ticks, before + 1);
  QVERIFY(!timer.Enabled());
  // A whole period goes by with no tick after the stop.
  QTest::qWait(100);
  QCOMPARE(ticks, before + 1);
}

void ControlsTest::timersOnOneBeatRunInOneWakeUp_data() {
  QTest::addColumn<int>("secondDelay");
  QTest::addColumn<QString>("order");
  // 2 ms after the first: the same beat; the zero timer that the first
  // handler posts comes only after both.
  QTest::newRow("same beat") << 22 << "ABZ";
  // Far apart, each has a wake-up of its own and the zero timer comes between.
  QTest::newRow("other beat") << 400 << "AZB";
}

void ControlsTest::timersOnOneBeatRunInOneWakeUp() {
  QFETCH(int, secondDelay);
  QFETCH(QString, order);
  QString seen;
  Timer first(nullptr, 100), second(nullptr, 100);
  first.OnTimer = [&] {
    seen += 'A';
    first.SetEnabled(false);
    // Posted from inside the first handler: within the same wake-up it comes after the second
    // handler, otherwise before it.
    QTimer::singleShot(0, [&] { seen += 'Z'; });
  };
  second.OnTimer = [&] {
    seen += 'B';
    second.SetEnabled(false);
  };
  // The first timer's beat is at 20 ms; the second's at secondDelay, 22 or 400.
  first.FollowBeat([] { return 20; });
  second.FollowBeat([secondDelay] { return secondDelay; });
  // Three letters mean both timers and the zero timer have run; the order then tells whether the
  // two timers shared a wake-up.
  QTRY_COMPARE(seen.size(), 3);
  QCOMPARE(seen, order);
}

void ControlsTest::nestedErrorEndsInnerHandlerOnly() {
  Form host;
  Edit &inner = *new Edit(host, "inner", {0, 0, 100, 24});
  // Every change of the field throws.
  inner.OnChange = [] { throw platform::Error("内側の失敗"); };
  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  std::vector<int> steps;
  // The outer handler changes the field, whose own handler then fails inside it.
  const bool ok = Dispatch([&] {
    steps.push_back(1);
    inner.SetText("x");
    steps.push_back(2);
  });
  // The inner error is shown and ends only the inner handler: the outer one reaches its end and
  // Dispatch reports success.
  QVERIFY(ok);
  // Step 2 ran after the inner failure.
  QCOMPARE(steps, (std::vector<int>{1, 2}));
  QCOMPARE(seen.text, QStringLiteral("内側の失敗."));
  // The text was in place before the inner handler ran, and stays.
  QCOMPARE(inner.Text(), Bytes("x"));
}

// ---------------------------------------------------------------- controls

void ControlsTest::panelShowsBytesDecodedWithBevel_data() {
  QTest::addColumn<int>("bevel");
  QTest::addColumn<int>("shape");
  QTest::addColumn<int>("shadow");
  QTest::addColumn<int>("frameWidth");
  // Each row pairs a bevel with the QFrame shape, shadow and frame width the panel's label must
  // get.
  QTest::newRow("none") << int(Panel::Bevel::None) << int(QFrame::NoFrame) << int(QFrame::Plain)
                        << 0;
  QTest::newRow("raised") << int(Panel::Bevel::Raised) << int(QFrame::Panel) << int(QFrame::Raised)
                          << 1;
  QTest::newRow("raised and lowered")
      << int(Panel::Bevel::RaisedLowered) << int(QFrame::Box) << int(QFrame::Raised) << 2;
}

void ControlsTest::panelShowsBytesDecodedWithBevel() {
  QFETCH(int, bevel);
  QFETCH(int, shape);
  QFETCH(int, shadow);
  QFETCH(int, frameWidth);
  Form host;
  // The panel's widget is a QLabel, 190 by 60.
  Panel &panel = *new Panel(host, "panel", static_cast<Panel::Bevel>(bevel), {0, 0, 190, 60});
  auto *label = WidgetOf<QLabel>(panel);
  QCOMPARE(int(label->frameShape()), shape);
  // A label with no frame has no shadow worth comparing.
  if (shape != QFrame::NoFrame)
    QCOMPARE(int(label->frameShadow()), shadow);
  QCOMPARE(label->frameWidth(), frameWidth);
  // Centred both ways.
  QVERIFY(label->alignment() & Qt::AlignHCenter);
  QVERIFY(label->alignment() & Qt::AlignVCenter);

  // Captions are CP932 bytes; the label shows them decoded, and Caption gives back the same bytes.
  panel.SetCaption(Cp932("現    在    時    刻"));
  QCOMPARE(label->text(), QStringLiteral("現    在    時    刻"));
  QCOMPARE(panel.Caption(), Cp932("現    在    時    刻"));
  // Markup is shown as it stands.
  panel.SetCaption("<b>10:04</b>");
  QCOMPARE(label->textFormat(), Qt::PlainText);
  QCOMPARE(label->text(), QStringLiteral("<b>10:04</b>"));
}

void ControlsTest::panelFitsACaptionSetBeforeItIsShown() {
  // Two panels too narrow for the time in their font: one given it while
  // hidden, one while shown. Both draw it equally narrowed.
  const QFont font = MakeFont(QStringLiteral("ＭＳ Ｐ明朝"), 48);
  Form early, late;
  Panel *panels[2];
  for (Form *window : {&early, &late}) {
    // A client area of 200 by 80 with a panel 120 wide, too narrow for eight characters at 48
    // pixels.
    window->SetClientSize(200, 80);
    Panel *panel = new Panel(*window, "Panel_Time", Panel::Bevel::None, {0, 0, 120, 60});
    WidgetOf(*panel)->setFont(font);
    // early's panel goes in slot 0, late's in slot 1.
    panels[window == &late] = panel;
  }
  // A stretch below 100 narrows the font; AnyStretch, which is 0, means it is not narrowed.
  const auto stretch = [&](int i) { return WidgetOf(*panels[i])->font().stretch(); };
  panels[0]->SetCaption("23:59:58");
  QCOMPARE(stretch(0), int(QFont::AnyStretch)); // nothing measured yet
  QVERIFY(ShowOnScreen(early));
  QVERIFY(ShowOnScreen(late));
  // The late panel gets its caption only once shown.
  panels[1]->SetCaption("23:59:58");
  // Narrowed, but not down to nothing.
  QVERIFY(stretch(1) > 0 && stretch(1) < 100);
  // The caption set while hidden is fitted once the panel is shown, to the same stretch.
  QCOMPARE(stretch(0), stretch(1));
  // The text itself is unchanged by the fitting.
  QCOMPARE(WidgetOf<QLabel>(*panels[0])->text(), QStringLiteral("23:59:58"));
  // Shown, it fits every new caption at once.
  panels[0]->SetCaption("1");
  // "1" fits as it is, so the narrowing is undone at once.
  QCOMPARE(stretch(0), int(QFont::AnyStretch));
}

void ControlsTest::buttonShowsTheFocusHoweverItCame() {
  // A window opens with the focus on a button: a keyboard user must see it
  // there before pressing anything, not only once Tab has moved it.
  Form window;
  window.SetClientSize(200, 40);
  // Same caption and size, so their pictures can differ only where the focus shows.
  QWidget *first = WidgetOf(*new Button(window, "first", "追加", {10, 8, 75, 25}));
  QWidget *second = WidgetOf(*new Button(window, "second", "追加", {100, 8, 75, 25}));
  QVERIFY(ShowOnScreen(window));
  WidgetOf(window)->activateWindow();
  QTRY_VERIFY(WidgetOf(window)->isActiveWindow());
  // Each way Qt may give a button the focus; the focus must show for all of them, the mouse
  // included.
  for (const Qt::FocusReason reason :
       {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason, Qt::MouseFocusReason}) {
    first->setFocus(reason);
    QTRY_VERIFY(first->hasFocus());
    const QImage focused = first->grab().toImage();
    const QImage unfocused = second->grab().toImage();
    // The reason's number goes into the failure message.
    QVERIFY2(focused != unfocused, qPrintable(QString::number(reason)));
    // Nothing but the focus tells the two apart.
    second->setFocus(reason);
    QTRY_VERIFY(second->hasFocus());
    // Moving the focus swaps the two pictures, so nothing else told them apart.
    QCOMPARE(first->grab().toImage(), unfocused);
    QCOMPARE(second->grab().toImage(), focused);
  }
}

void ControlsTest::buttonPressedFromTheKeyboard_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("clicks");
  // Keys that press the focused button alone: Return, the keypad's Enter, Shift+Return and Space;
  // the rows below must press nothing.
  QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
  QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
  QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 1;
  QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
  // Combinations belong to shortcuts, not to the button.
  QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
  QTest::newRow("Alt+Enter") << int(Qt::Key_Enter) << int(Qt::AltModifier) << 0;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0;
}

void ControlsTest::buttonPressedFromTheKeyboard() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, clicks);
  ProbeForm form;
  form.SetClientSize(200, 40);
  Button *focusedButton = new Button(form, "focused", "保存", {10, 8, 75, 25});
  Button *other = new Button(form, "other", "削除", {100, 8, 75, 25});
  QWidget *focused = WidgetOf(*focusedButton);
  // notFocused catches a key that reached the wrong button.
  Count pressed, notFocused;
  focusedButton->OnClick = pressed();
  other->OnClick = notFocused();
  form.Show();
  // Active, so the key goes to the focus.
  QVERIFY(QTest::qWaitForWindowActive(WidgetOf(form)));
  focused->setFocus();
  QTRY_VERIFY(focused->hasFocus());
  // To the window, as the keyboard sends it: the focus decides who takes it.
  QTest::keyClick(WidgetOf(form)->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(pressed.runs, clicks);
  QCOMPARE(notFocused.runs, 0);
  // A key the button left, such as Ctrl+Return, does not reach the form's Return handler either.
  QCOMPARE(form.returnKeys, 0);
  // A held key presses once: its repeats press nothing.
  QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
  QApplication::sendEvent(focused, &repeat);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), QString(), true);
  QApplication::sendEvent(focused, &release);
  // Still the same count: neither the repeat nor its release presses again.
  QCOMPARE(pressed.runs, clicks);
}

void ControlsTest::returnNoControlTakesReachesTheForm_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("formReturns");
  // With nothing focusable, Return and Enter reach the form and Space does not; a field lets
  // Return go on to the form; a button takes it.
  QTest::newRow("nothing focusable, Return") << "none" << int(Qt::Key_Return) << 1;
  QTest::newRow("nothing focusable, Enter") << "none" << int(Qt::Key_Enter) << 1;
  QTest::newRow("nothing focusable, Space") << "none" << int(Qt::Key_Space) << 0;
  QTest::newRow("a field, Return") << "field" << int(Qt::Key_Return) << 1;
  QTest::newRow("a button, Return") << "button" << int(Qt::Key_Return) << 0;
}

void ControlsTest::returnNoControlTakesReachesTheForm() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, formReturns);
  ProbeForm form;
  form.SetClientSize(200, 60);
  // A panel takes no focus, so in the "none" rows the form has nothing focusable.
  new Panel(form, "panel", Panel::Bevel::None, {0, 0, 200, 20});
  if (focus == QLatin1String("field"))
    new Edit(form, "field", {0, 30, 90, 24});
  else if (focus == QLatin1String("button"))
    new Button(form, "button", "OK", {100, 30, 75, 25});
  form.Show();
  QVERIFY(QTest::qWaitForWindowActive(WidgetOf(form)));
  // Waits until the control has the focus before the key goes.
  if (focus != QLatin1String("none"))
    QTRY_VERIFY(WidgetOf(form)->focusWidget() != nullptr);
  // To the window, as the keyboard sends it.
  QTest::keyClick(WidgetOf(form)->windowHandle(), Qt::Key(key));
  QCOMPARE(form.returnKeys, formReturns);
  // A held key acts once.
  QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
  // Sent to the form's widget itself, marked as a repeat.
  QApplication::sendEvent(WidgetOf(form), &repeat);
  // The count stays: repeats do not reach the form's handler.
  QCOMPARE(form.returnKeys, formReturns);
}

void ControlsTest::panelDoubleClickAndButtonClickRunHandlers() {
  Form window;
  window.SetClientSize(300, 100);
  Panel *panel = new Panel(window, "Panel_Time", Panel::Bevel::None, {0, 0, 150, 60});
  Button *button = new Button(window, "BitBtn_Save", "保存", {160, 10, 75, 25});
  QVERIFY(ShowOnScreen(window));

  Count doubleClicks;
  panel->OnDblClick = doubleClicks();
  QTest::mouseDClick(WidgetOf(*panel), Qt::LeftButton);
  QCOMPARE(doubleClicks.runs, 1);

  Count clicks;
  button->OnClick = clicks();
  auto *push = WidgetOf<QPushButton>(*button);
  QTest::mouseClick(push, Qt::LeftButton);
  QCOMPARE(clicks.runs, 1);
  // The caption shown is the decoded text.
  QCOMPARE(push->text(), QStringLiteral("保存"));
  // autoDefault off: Qt does not make the button the window's default when it gets the focus.
  QVERIFY(!push->autoDefault());

  // A click handler's error is shown, not thrown through Qt.
  button->OnClick = [] { throw platform::Error("ﾌｧｲﾙ x を作成できません"); };
  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  QTest::mouseClick(push, Qt::LeftButton);
  // Waits for the box the failing click opens, answered by the helper.
  QVERIFY(helper.Wait());
  QCOMPARE(seen.text, QStringLiteral("ﾌｧｲﾙ x を作成できません."));
}

void ControlsTest::editProgramChangesRunHandlerOnlyWhenChanged() {
  Form host;
  Edit &edit = *new Edit(host, "edit", {0, 0, 200, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  Count changes;
  edit.OnChange = changes();
  struct Step {
    Bytes text;
    int runsAfter;
  };
  // Each step sets a text and gives the runs counted after it: equal bytes run nothing, any other
  // bytes run the handler once, so the total climbs 1, 1, 2, 2, 3, 4, 4, 5.
  const Step steps[] = {
      {"abc", 1},  {"abc", 1}, // equal text: nothing
      {"", 2},     {"", 2},         {Cp932("実行"), 3},
      {"\x82", 4},                  // a lone lead byte: no CP932 text, kept all the same
      {"\x82", 4}, {"\x82\x20", 5}, // shown alike, but other bytes
  };
  for (const Step &step : steps) {
    edit.SetText(step.text);
    // Text gives back exactly the bytes set, even where they make no CP932 text.
    QCOMPARE(edit.Text(), step.text);
    QCOMPARE(changes.runs, step.runsAfter);
  }
  // The lone lead byte shows as U+FFFD, the replacement character.
  QCOMPARE(line->text().left(1), QString(QChar(0xFFFD)));
  // The handler runs after the text is in place.
  Bytes seen;
  edit.OnChange = [&] { seen = edit.Text(); };
  edit.SetText("07");
  // The handler runs once the new text is in place, and reads it.
  QCOMPARE(seen, Bytes("07"));
}

void ControlsTest::editTypingEncodesAndRunsHandler() {
  Form host;
  Edit &edit = *new Edit(host, "edit", {0, 0, 200, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  QVERIFY(ShowOnScreen(host));
  Count changes;
  edit.OnChange = changes();
  // One run per typed character.
  QTest::keyClicks(line, "ab");
  QCOMPARE(changes.runs, 2);
  QCOMPARE(edit.Text(), Bytes("ab"));
  // Six characters, six runs: 2 + 6 = 8.
  TypeText(line, QStringLiteral("実行ﾌｧｲﾙ"));
  QCOMPARE(changes.runs, 8);
  // The field keeps the CP932 bytes of what was typed.
  QCOMPARE(edit.Text(), "ab" + Cp932("実行ﾌｧｲﾙ"));
  QTest::keyClick(line, Qt::Key_Backspace);
  // Backspace removes one character, ﾙ, and runs once more.
  QCOMPARE(edit.Text(), "ab" + Cp932("実行ﾌｧｲ"));
  QCOMPARE(changes.runs, 9);
  // Keys that change nothing run nothing.
  QTest::keyClick(line, Qt::Key_Left);
  QTest::keyClick(line, Qt::Key_Home);
  QTest::keyClick(line, Qt::Key_Backspace);
  QCOMPARE(changes.runs, 9);
}

void ControlsTest::editRefusesTextCp932CannotHold_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("named");
  // named is how the message names the character: as typed, except that a lone surrogate is named
  // U+FFFD.
  QTest::newRow("emoji") << QStringLiteral("😀") << QStringLiteral("😀");
  QTest::newRow("hangul") << QStringLiteral("한") << QStringLiteral("한");
  QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << QString(QChar(0xFFFD));
}

void ControlsTest::editRefusesTextCp932CannotHold() {
  QFETCH(QString, typed);
  QFETCH(QString, named);
  Form host;
  Edit &edit = *new Edit(host, "edit", {0, 0, 200, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  QVERIFY(ShowOnScreen(host));
  edit.SetText(Cp932("予定"));
  Count changes;
  edit.OnChange = changes();
  // Cursor after the first character, between 予 and 定.
  line->setCursorPosition(1);

  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  // An input method hands over whole characters, whatever they are.
  QInputMethodEvent commit;
  commit.setCommitString(typed);
  QApplication::sendEvent(line, &commit);
  // Answered already: the box opened and was pressed before sendEvent returned.
  QVERIFY(helper.Answered());
  // The message quotes the character and names Shift JIS; the box adds the full stop.
  QCOMPARE(seen.text,
           QStringLiteral("「%1」はこのファイルの文字コード (シフトJIS) で表せません.").arg(named));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  // Bytes, display and cursor are as before: the whole commit is refused, and no handler runs.
  QCOMPARE(edit.Text(), Cp932("予定"));
  QCOMPARE(line->text(), QStringLiteral("予定"));
  QCOMPARE(line->cursorPosition(), 1);
  QCOMPARE(changes.runs, 0);

  // The field still takes what CP932 can hold.
  TypeText(line, QStringLiteral("の"));
  // の goes in at the cursor, after 予.
  QCOMPARE(edit.Text(), Cp932("予の定"));
  QCOMPARE(changes.runs, 1);
}

void ControlsTest::editLimitsOnlyWhatTheUserTypes() {
  Form host;
  Edit &edit = *new Edit(host, "edit", {0, 0, 200, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  QVERIFY(ShowOnScreen(host));
  // At most 4 characters from the keyboard.
  edit.SetMaxChars(4);
  Count changes;
  edit.OnChange = changes();
  QTest::keyClicks(line, "abcdef");
  // Only the first four get in; the other two are refused and run nothing.
  QCOMPARE(edit.Text(), Bytes("abcd"));
  QCOMPARE(changes.runs, 4);

  // The program may set more; the field keeps it whole.
  edit.SetText("/a/long/name");
  // The program may set more than the limit; the field keeps it whole and runs the handler.
  QCOMPARE(edit.Text(), Bytes("/a/long/name"));
  QCOMPARE(line->text(), QStringLiteral("/a/long/name"));
  QCOMPARE(changes.runs, 5);
  // Cursor to the end, with no selection.
  line->end(false);
  QTest::keyClicks(line, "x");
  // Already past the limit, so the typed x is refused and nothing runs.
  QCOMPARE(edit.Text(), Bytes("/a/long/name"));
  QCOMPARE(changes.runs, 5);
  QTest::keyClick(line, Qt::Key_Backspace);
  // Deleting is still allowed, and runs the handler.
  QCOMPARE(edit.Text(), Bytes("/a/long/nam"));
  QCOMPARE(changes.runs, 6);
}

void ControlsTest::fitDateMask_data() {
  QTest::addColumn<QByteArray>("given");
  QTest::addColumn<QByteArray>("fitted");
  // FitDateMask gives eight bytes "yy/mm/dd": each "/"-group keeps its last two characters,
  // right-aligned, with anything but a digit or a space made blank; missing groups are blank and a
  // fourth is dropped. So "2026" keeps "26", the single group "261215" keeps "15", and "c1" gives
  // " 1".
  QTest::newRow("empty") << QByteArray("") << QByteArray("  /  /  ");
  QTest::newRow("a date") << QByteArray("26/12/15") << QByteArray("26/12/15");
  QTest::newRow("four-digit year") << QByteArray("2026/12/15") << QByteArray("26/12/15");
  QTest::newRow("short groups") << QByteArray("1/2/3") << QByteArray(" 1/ 2/ 3");
  QTest::newRow("blank field") << QByteArray("  /  /  ") << QByteArray("  /  /  ");
  QTest::newRow("spaces stay empty places") << QByteArray("2 / 1/1 ") << QByteArray("2 / 1/1 ");
  QTest::newRow("missing groups") << QByteArray("26/1") << QByteArray("26/ 1/  ");
  QTest::newRow("no separator") << QByteArray("261215") << QByteArray("15/  /  ");
  QTest::newRow("extra group") << QByteArray("1/2/3/4") << QByteArray(" 1/ 2/ 3");
  QTest::newRow("letters are no digits") << QByteArray("ab/c1/9x") << QByteArray("  / 1/9 ");
  QTest::newRow("empty groups") << QByteArray("//") << QByteArray("  /  /  ");
  QTest::newRow("CP932 bytes") << QByteArray("\x93\xfa/12/15") << QByteArray("  /12/15");
}

void ControlsTest::fitDateMask() {
  QFETCH(QByteArray, given);
  QFETCH(QByteArray, fitted);
  const Bytes result = FitDateMask(given.toStdString());
  QCOMPARE(QByteArray::fromStdString(result), fitted);
  // A text read from the field and set again is unchanged.
  QCOMPARE(FitDateMask(result), result);
}

void ControlsTest::maskEditSetTextRunsHandlerOnlyWhenChanged() {
  Form host;
  MaskEdit &edit = *new MaskEdit(host, "edit", {0, 0, 100, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  // An empty mask field holds the blank date, eight bytes.
  QCOMPARE(edit.Text(), Bytes("  /  /  "));
  // Blank places show as underscores.
  QCOMPARE(line->text(), QStringLiteral("__/__/__"));
  Count changes;
  edit.OnChange = changes();
  edit.SetText("  /  /  ");
  // Equal to what the field holds: nothing runs.
  QCOMPARE(changes.runs, 0);
  edit.SetText("2026/12/15");
  // Fitted as FitDateMask fits it: the year keeps its last two digits.
  QCOMPARE(edit.Text(), Bytes("26/12/15"));
  QCOMPARE(changes.runs, 1);
  // Equal once fitted: nothing runs.
  edit.SetText("26/12/15");
  // Fits to "26/12/15" as well, which the field holds already, so this runs nothing either.
  edit.SetText("1926/12/15");
  QCOMPARE(changes.runs, 1);
  edit.SetText("26/ 1/  ");
  QCOMPARE(line->text(), QStringLiteral("26/_1/__"));
  QCOMPARE(changes.runs, 2);
}

void ControlsTest::maskEditTyping_data() {
  // keys: characters typed; "\b" is Backspace, "\x7f" Delete.
  QTest::addColumn<QByteArray>("start");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<QByteArray>("keys");
  QTest::addColumn<QByteArray>("result");
  QTest::addColumn<int>("changes");
  QTest::addColumn<int>("cursorAfter");
  // Each row gives the starting text and cursor, the keys, then the text, handler runs and cursor
  // afterwards. In "separator is skipped" the cursor stands on the "/" at 2, so the 4 goes into
  // place 3 and the cursor ends at 4.
  QTest::newRow("six digits fill an empty field")
      << QByteArray("  /  /  ") << 0 << QByteArray("261215") << QByteArray("26/12/15") << 6 << 8;
  QTest::newRow("a digit overwrites")
      << QByteArray("26/12/15") << 0 << QByteArray("3") << QByteArray("36/12/15") << 1 << 1;
  QTest::newRow("separator is skipped")
      << QByteArray("26/12/15") << 2 << QByteArray("4") << QByteArray("26/42/15") << 1 << 4;
  QTest::newRow("after a group the cursor passes the separator")
      << QByteArray("  /  /  ") << 0 << QByteArray("12") << QByteArray("12/  /  ") << 2 << 3;
  QTest::newRow("equal digits change nothing")
      << QByteArray("26/12/15") << 0 << QByteArray("26") << QByteArray("26/12/15") << 0 << 3;
  QTest::newRow("no place left") << QByteArray("26/12/15") << 8 << QByteArray("9")
                                 << QByteArray("26/12/15") << 0 << 8;
  QTest::newRow("letters and signs are ignored")
      << QByteArray("26/12/15") << 0 << QByteArray("a-/+") << QByteArray("26/12/15") << 0 << 0;
  // The cursor at 3 stands just past the first "/": Backspace skips the separator and blanks place
  // 1, leaving the cursor there.
  QTest::newRow("backspace empties the place before")
      << QByteArray("26/12/15") << 3 << QByteArray("\b") << QByteArray("2 /12/15") << 1 << 1;
  QTest::newRow("delete empties the place at the cursor")
      << QByteArray("26/12/15") << 0 << QByteArray("\x7f") << QByteArray(" 6/12/15") << 1 << 0;
  QTest::newRow("a space empties a place")
      << QByteArray("26/12/15") << 6 << QByteArray(" ") << QByteArray("26/12/ 5") << 1 << 7;
  QTest::newRow("backspace at the start does nothing")
      << QByteArray("26/12/15") << 0 << QByteArray("\b") << QByteArray("26/12/15") << 0 << 0;
}

void ControlsTest::maskEditTyping() {
  QFETCH(QByteArray, start);
  QFETCH(int, cursor);
  QFETCH(QByteArray, keys);
  QFETCH(QByteArray, result);
  QFETCH(int, changes);
  QFETCH(int, cursorAfter);
  Form host;
  MaskEdit &edit = *new MaskEdit(host, "edit", {0, 0, 100, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  QVERIFY(ShowOnScreen(host));
  edit.SetText(start.toStdString());
  line->setCursorPosition(cursor);
  Count count;
  std::vector<Bytes> texts;
  // Each run also records the text it saw.
  edit.OnChange = [&] {
    ++count.runs;
    texts.push_back(edit.Text());
  };
  for (const char key : keys) {
    if (key == '\b')
      QTest::keyClick(line, Qt::Key_Backspace);
    else if (key == '\x7f')
      QTest::keyClick(line, Qt::Key_Delete);
    else
      QTest::keyClicks(line, QString(QLatin1Char(key)));
  }
  QCOMPARE(QByteArray::fromStdString(edit.Text()), result);
  QCOMPARE(count.runs, changes);
  QCOMPARE(line->cursorPosition(), cursorAfter);
  // The field shows blanks as underscores.
  QCOMPARE(line->text(), QString::fromLatin1(result).replace(QLatin1Char(' '), QLatin1Char('_')));
  // Every handler run saw a whole, eight-character date text.
  for (const Bytes &text : texts) {
    QCOMPARE(int(text.size()), 8);
    QCOMPARE(text[2], '/');
    QCOMPARE(text[5], '/');
  }
}

void ControlsTest::maskEditPasteAndLetters() {
  Form host;
  MaskEdit &edit = *new MaskEdit(host, "edit", {0, 0, 100, 24});
  QLineEdit *line = WidgetOf<QLineEdit>(edit);
  QVERIFY(ShowOnScreen(host));
  Count changes;
  edit.OnChange = changes();

  // A whole date replaces the field, fitted as the program's own setting is.
  QGuiApplication::clipboard()->setText(QStringLiteral("2027/01/31\n"));
  line->setCursorPosition(3);
  QTest::keySequence(line, QKeySequence::Paste);
  // A whole date, trailing newline and all, replaces the field and is fitted: "2027/01/31" becomes
  // "27/01/31".
  QCOMPARE(edit.Text(), Bytes("27/01/31"));
  QCOMPARE(changes.runs, 1);

  // Digits alone are typed in from the cursor.
  QGuiApplication::clipboard()->setText(QStringLiteral("0 9"));
  line->setCursorPosition(3);
  QTest::keySequence(line, QKeySequence::Paste);
  // From place 3: "0" overwrites the same digit and still counts as typing, the space blanks place
  // 4, the separator at 5 is skipped, and "9" goes into place 6.
  QCOMPARE(edit.Text(), Bytes("27/0 /91"));
  QCOMPARE(changes.runs, 2);

  // A selection typed over loses its digits first.
  line->setSelection(0, 5);
  QTest::keyClicks(line, "5");
  // Places 0 to 4 are blanked, then the 5 goes into place 0; one handler run for the whole.
  QCOMPARE(edit.Text(), Bytes("5 /  /91"));
  QCOMPARE(changes.runs, 3);

  // Text that comes whole (an input method) is taken only when it leaves a
  // proper date text.
  const auto commit = [&](const QString &text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(line, &event);
  };
  line->setCursorPosition(3);
  commit(QStringLiteral("12"));
  // Refused: the text, the display and the count are as they were.
  QCOMPARE(edit.Text(), Bytes("5 /  /91"));
  QCOMPARE(line->text(), QStringLiteral("5_/__/91"));
  QCOMPARE(changes.runs, 3);
  line->selectAll();
  commit(QStringLiteral("11/2_/33"));
  // The whole text replaced by a proper date; "_" is read as a blank place.
  QCOMPARE(edit.Text(), Bytes("11/2 /33"));
  QCOMPARE(changes.runs, 4);
}

void ControlsTest::comboBoxTypedTextSelectsOnlyAnEqualItem() {
  Form host;
  ComboBox &box = *new ComboBox(host, "box", {0, 0, 100, 24});
  QComboBox *combo = WidgetOf<QComboBox>(box);
  box.SetItems(Words());
  QVERIFY(ShowOnScreen(host));
  // Nothing is selected at first, and the text is empty.
  QCOMPARE(box.ItemIndex(), -1);
  QCOMPARE(box.Text(), Bytes());
  // The box is editable: the user may type in it.
  QVERIFY(combo->isEditable());
  Count changes;
  box.OnChange = changes();

  box.SetItemIndex(0);
  // The program's choice runs no handler.
  QCOMPARE(changes.runs, 0);
  QCOMPARE(box.Text(), Cp932("毎日"));

  // Typed text that is no word leaves the selected item in force.
  combo->lineEdit()->clear();
  TypeText(combo->lineEdit(), QStringLiteral("火"));
  QCOMPARE(box.Text(), Cp932("火"));
  QCOMPARE(box.ItemIndex(), 0);
  // The handler runs for any change of the text, word or not.
  QCOMPARE(changes.runs, 1);
  // The word, once whole, selects its item.
  TypeText(combo->lineEdit(), QStringLiteral("曜"));
  QCOMPARE(box.Text(), Cp932("火曜"));
  QCOMPARE(box.ItemIndex(), 2);
  QCOMPARE(combo->currentIndex(), 2);
  QCOMPARE(combo->lineEdit()->text(), QStringLiteral("火曜"));
  QCOMPARE(changes.runs, 2);
  // One more character makes it no word again: the item stays.
  TypeText(combo->lineEdit(), QStringLiteral("日"));
  QCOMPARE(box.Text(), Cp932("火曜日"));
  QCOMPARE(box.ItemIndex(), 2);
  QCOMPARE(changes.runs, 3);
  // Enter does not change anything either.
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  // Return neither adds the typed text as an item nor changes the index, unlike an editable
  // QComboBox left to Qt's defaults.
  QCOMPARE(box.Text(), Cp932("火曜日"));
  QCOMPARE(box.ItemIndex(), 2);
  QCOMPARE(changes.runs, 3);
}

void ControlsTest::comboBoxUserPicksAndProgramSets() {
  Form host;
  ComboBox &box = *new ComboBox(host, "box", {0, 0, 100, 24});
  QComboBox *combo = WidgetOf<QComboBox>(box);
  box.SetItems(Words());
  QVERIFY(ShowOnScreen(host));
  box.SetItemIndex(0);
  int runs = 0;
  // -2 is neither an index nor -1, so a handler that never ran shows.
  int indexSeen = -2;
  Bytes textSeen;
  box.OnChange = [&] {
    ++runs;
    indexSeen = box.ItemIndex();
    textSeen = box.Text();
  };

  // The program's text: shown, no handler, the item unchanged.
  box.SetText(Cp932("木曜"));
  QCOMPARE(combo->lineEdit()->text(), QStringLiteral("木曜"));
  // The program's text leaves the chosen item as it was.
  QCOMPARE(box.ItemIndex(), 0);
  box.SetItemIndex(6);
  QCOMPARE(box.Text(), Cp932("土曜"));
  QCOMPARE(combo->lineEdit()->text(), QStringLiteral("土曜"));
  // Neither program call ran the handler.
  QCOMPARE(runs, 0);

  // The user picks with the keyboard...
  QTest::keyClick(combo, Qt::Key_Down);
  // Down from item 6 picks item 7, and the handler already sees the new index and its text.
  QCOMPARE(runs, 1);
  QCOMPARE(indexSeen, 7);
  QCOMPARE(textSeen, Cp932("日曜"));

  // ...and from the dropped list.
  combo->showPopup();
  QAbstractItemView *list = combo->view();
  QTRY_VERIFY(list->isVisible());
  // Row 2's rectangle in the dropped list.
  const QRect row = list->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QCOMPARE(runs, 2);
  QCOMPARE(indexSeen, 2);
  QCOMPARE(textSeen, Cp932("火曜"));
  QCOMPARE(combo->lineEdit()->text(), QStringLiteral("火曜"));

  QCOMPARE(box.ItemText(5), Cp932("金曜"));
  try {
    // Index 8 lies past the eight items, 0 to 7.
    box.ItemText(8);
    // Reached only when no error was thrown.
    QFAIL("no error for item 8");
  } catch (const platform::Error &e) {
    QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています"));
  }
}

void ControlsTest::comboBoxSetBeforeItIsShown_data() {
  QTest::addColumn<int>("item");     // SetItemIndex after SetItems; -2: none
  QTest::addColumn<QString>("text"); // SetText after that; empty: none
  QTest::newRow("items only") << -2 << QString();
  QTest::newRow("item chosen") << 3 << QString();
  QTest::newRow("item chosen, other text") << 5 << QStringLiteral("火");
  QTest::newRow("no item, text") << -1 << QStringLiteral("日曜");
}

void ControlsTest::comboBoxSetBeforeItIsShown() {
  // A box set up while hidden shows what one set up while shown does. Qt
  // would select the first item of its own as the items come in.
  QFETCH(int, item);
  QFETCH(QString, text);
  const auto setUp = [&](ComboBox &box) {
    box.SetItems(Words());
    if (item != -2)
      box.SetItemIndex(item);
    if (!text.isEmpty())
      box.SetText(Cp932(text.toStdString()));
  };
  // One box at a time: a box that loses the focus takes a typed item's
  // text as the item, whenever it was set.
  const auto seen = [](ComboBox &box) {
    // The state as Qt holds it and as the box reports it, the item texts included.
    QComboBox *combo = WidgetOf<QComboBox>(box);
    QStringList state{QString::number(combo->count()), QString::number(combo->currentIndex()),
                      combo->lineEdit()->text(), QString::number(box.ItemIndex()),
                      QString::fromStdString(platform::Cp932ToUtf8(box.Text()))};
    for (int i = 0; i < combo->count(); ++i)
      state << combo->itemText(i);
    return state;
  };
  QStringList early, late;
  {
    // Each box lives in a block of its own, so the first form is gone before the second is made.
    Form host;
    ComboBox &box = *new ComboBox(host, "box", {0, 0, 100, 24});
    setUp(box);
    QVERIFY(ShowOnScreen(host));
    early = seen(box);
  }
  {
    Form host;
    ComboBox &box = *new ComboBox(host, "box", {0, 0, 100, 24});
    QVERIFY(ShowOnScreen(host));
    setUp(box);
    late = seen(box);
  }
  QCOMPARE(early, late);
  // Eight items and no more: Qt added none of its own along the way.
  QCOMPARE(early.first(), QStringLiteral("8"));
}

void ControlsTest::comboBoxRefusesTextCp932CannotHold() {
  Form host;
  ComboBox &box = *new ComboBox(host, "box", {0, 0, 100, 24});
  QComboBox *combo = WidgetOf<QComboBox>(box);
  box.SetItems(Words());
  box.SetItemIndex(1);
  QVERIFY(ShowOnScreen(host));
  Count changes;
  box.OnChange = changes();
  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  TypeText(combo->lineEdit(), QStringLiteral("😀"));
  QVERIFY(helper.Answered());
  QVERIFY(seen.text.startsWith(QStringLiteral("「😀」")));
  // Text, display and item are as before the emoji, and no handler ran.
  QCOMPARE(box.Text(), Cp932("月曜"));
  QCOMPARE(combo->lineEdit()->text(), QStringLiteral("月曜"));
  QCOMPARE(box.ItemIndex(), 1);
  QCOMPARE(changes.runs, 0);
}

void ControlsTest::scrollBarSetPosition_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("asked");
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("runs");
  // The bar runs from 0 to 23; an asked position is clamped into that range, and the handler runs
  // only when the position changes. From 5, 30 gives 23 and one run; from 23, 99 gives 23 again
  // and none.
  QTest::newRow("moves") << 0 << 5 << 5 << 1;
  QTest::newRow("same place") << 5 << 5 << 5 << 0;
  QTest::newRow("clamped above") << 5 << 30 << 23 << 1;
  QTest::newRow("clamped to where it is") << 23 << 99 << 23 << 0;
  QTest::newRow("clamped below") << 3 << -5 << 0 << 1;
  QTest::newRow("clamped below at top") << 0 << -1 << 0 << 0;
}

void ControlsTest::scrollBarSetPosition() {
  QFETCH(int, from);
  QFETCH(int, asked);
  QFETCH(int, position);
  QFETCH(int, runs);
  Form host;
  // Range 0 to 23.
  ScrollBar &bar = *new ScrollBar(host, "bar", {0, 0, 15, 24}, 0, 23);
  QCOMPARE(bar.Position(), 0);
  QCOMPARE(WidgetOf<QScrollBar>(bar)->orientation(), Qt::Vertical);
  // Moved before the handler is set, so this move is not counted.
  bar.SetPosition(from);
  Count changes;
  int seen = -1;
  bar.OnChange = [&] {
    ++changes.runs;
    seen = bar.Position();
  };
  bar.SetPosition(asked);
  QCOMPARE(bar.Position(), position);
  QCOMPARE(changes.runs, runs);
  // The handler already sees the new position.
  if (runs > 0)
    QCOMPARE(seen, position);
}

void ControlsTest::scrollBarShowsFocus() {
  // A keyboard user sees which spin bar the arrows will move.
  Form host;
  host.SetClientSize(60, 40);
  auto *bar = WidgetOf(*new ScrollBar(host, "bar", {10, 8, 15, 24}, 0, 23));
  // A plain line edit that holds the focus while the unfocused picture is taken.
  auto *other = new QLineEdit(WidgetOf(host));
  other->setGeometry(30, 8, 20, 24);
  QVERIFY(ShowOnScreen(host));
  WidgetOf(host)->activateWindow();
  QTRY_VERIFY(WidgetOf(host)->isActiveWindow());
  other->setFocus();
  QTRY_VERIFY(other->hasFocus());
  const QImage unfocused = bar->grab().toImage();
  // As the Tab key gives it.
  bar->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(bar->hasFocus());
  const QImage focused = bar->grab().toImage();
  QVERIFY(focused != unfocused);
}

void ControlsTest::listBoxRowsAreSixteenHigh() {
  Form host;
  // 273 high.
  ListBox &list = *new ListBox(host, "list", {0, 0, 689, 273});
  QListWidget *view = WidgetOf<QListWidget>(list);
  view->setFont(MakeFont(QStringLiteral("ＭＳ Ｐ明朝"), 16));
  std::vector<Bytes> lines;
  for (int i = 0; i < 30; ++i)
    lines.push_back("line " + std::to_string(100 + i));
  list.SetLines(lines);
  QVERIFY(ShowOnScreen(host));
  for (int row : {0, 1, 16})
    QCOMPARE(view->visualItemRect(view->item(row)).height(), 16);
  // Seventeen rows show: the seventeenth begins inside the list, the
  // eighteenth does not.
  const int visible = view->viewport()->height();
  // Rows of 16 put row 16 at 256 and row 17 at 272, so the viewport must be more than 256 and at
  // most 272 pixels high.
  QVERIFY(view->visualItemRect(view->item(16)).top() < visible);
  QVERIFY(view->visualItemRect(view->item(17)).top() >= visible);
}

void ControlsTest::scrollBarUserSteps() {
  Form host;
  host.SetClientSize(100, 100);
  // Range 0 to 59, 60 pixels high.
  ScrollBar *bar = new ScrollBar(host, "ScrollBar_mm", {10, 10, 15, 60}, 0, 59);
  auto *qbar = WidgetOf<QScrollBar>(*bar);
  QVERIFY(ShowOnScreen(host));
  QCOMPARE(qbar->singleStep(), 1);
  // A page is one step too, so paging moves by one.
  QCOMPARE(qbar->pageStep(), 1);
  std::vector<int> seen;
  bar->OnChange = [&] { seen.push_back(bar->Position()); };

  // At the top the up arrow does nothing.
  qbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // Page up at the top does nothing either.
  qbar->triggerAction(QAbstractSlider::SliderPageStepSub);
  QVERIFY(seen.empty());
  qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  qbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // One step, then one page of one: 1, then 2.
  QCOMPARE(seen, (std::vector<int>{1, 2}));

  // The arrows themselves, with the mouse: up is toward position 0.
  QTest::mouseClick(qbar, Qt::LeftButton, {}, QPoint(7, 3));
  // (7, 3) lies on the top arrow of the 15 by 60 bar: back from 2 to 1.
  QCOMPARE(seen, (std::vector<int>{1, 2, 1}));
  // (7, 57) lies on the bottom arrow.
  QTest::mouseClick(qbar, Qt::LeftButton, {}, QPoint(7, 57));
  QCOMPARE(seen, (std::vector<int>{1, 2, 1, 2}));

  // And with the keyboard once the bar has the focus.
  qbar->setFocus();
  QTest::keyClick(qbar, Qt::Key_Up);
  QCOMPARE(seen.back(), 1);
  QTest::keyClick(qbar, Qt::Key_Down);
  QCOMPARE(seen.back(), 2);

  // At the bottom the down arrow does nothing.
  bar->SetPosition(59);
  seen.clear();
  qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QTest::mouseClick(qbar, Qt::LeftButton, {}, QPoint(7, 57));
  QVERIFY(seen.empty());
}

void ControlsTest::listBoxAddKeepsByteOrder_data() {
  QTest::addColumn<QList<QByteArray>>("added");
  QTest::addColumn<QList<int>>("indexes");
  QTest::addColumn<QList<QByteArray>>("lines");
  // Add inserts in unsigned byte order and returns the index the line got. Adding "26/12/15", "",
  // "26/01/02", "" gives 0, 0, then 1 (between the empty line and "26/12/15"), then 0 again.
  QTest::newRow("empty lines first, dates in order")
      << QList<QByteArray>{"26/12/15", "", "26/01/02", ""} << QList<int>{0, 0, 1, 0}
      << QList<QByteArray>{"", "", "26/01/02", "26/12/15"};
  QTest::newRow("blanks before digits")
      << QList<QByteArray>{"26/12/15", "  /  /  ", "2 /  /  "} << QList<int>{0, 0, 1}
      << QList<QByteArray>{"  /  /  ", "2 /  /  ", "26/12/15"};
  // Bytes compare unsigned: CP932 lead bytes sort after every ASCII byte.
  QTest::newRow("high bytes last")
      << QList<QByteArray>{"\x93\xfa", "z", "\x81\x40", "A"} << QList<int>{0, 0, 1, 0}
      << QList<QByteArray>{"A", "z", "\x81\x40", "\x93\xfa"};
  // "ab" goes before "abc", and "abd" after both, at 2.
  QTest::newRow("prefix first") << QList<QByteArray>{"abc", "ab", "abd"} << QList<int>{0, 0, 2}
                                << QList<QByteArray>{"ab", "abc", "abd"};
}

void ControlsTest::listBoxAddKeepsByteOrder() {
  QFETCH(QList<QByteArray>, added);
  QFETCH(QList<int>, indexes);
  QFETCH(QList<QByteArray>, lines);
  Form host;
  ListBox &list = *new ListBox(host, "list", {0, 0, 200, 200});
  QListWidget *view = WidgetOf<QListWidget>(list);
  QList<int> got;
  for (const QByteArray &line : added)
    got.append(list.Add(line.toStdString()));
  QCOMPARE(got, indexes);
  QCOMPARE(list.Count(), int(lines.size()));
  QCOMPARE(view->count(), int(lines.size()));
  for (int i = 0; i < lines.size(); ++i) {
    QCOMPARE(QByteArray::fromStdString(list.Line(i)), lines[i]);
    // Each row shows its line decoded from CP932.
    QCOMPARE(view->item(i)->text(), QString::fromStdString(platform::Cp932ToUtf8(list.Line(i))));
  }
  // Reading a file's lines gives the same order.
  ListBox &loaded = *new ListBox(host, "loaded", {0, 0, 200, 200});
  std::vector<Bytes> raw;
  for (const QByteArray &line : added)
    raw.push_back(line.toStdString());
  // SetLines sorts the same way Add does.
  loaded.SetLines(raw);
  QCOMPARE(loaded.Lines(), list.Lines());
  // Nothing is selected after loading.
  QCOMPARE(loaded.ItemIndex(), -1);
}

void ControlsTest::listBoxIndexOutOfRange() {
  Form host;
  ListBox &list = *new ListBox(host, "list", {0, 0, 200, 200});
  // SetLines sorts, so "a" comes first.
  list.SetLines({"b", "a"});
  QCOMPARE(list.Line(0), Bytes("a"));
  // Gives the error's text, or "(no error)" when nothing was thrown.
  const auto message = [](const std::function<void()> &operation) {
    try {
      operation();
    } catch (const platform::Error &e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
  };
  const QString expected = QStringLiteral("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
  QCOMPARE(message([&] { list.Line(-1); }), expected);
  QCOMPARE(message([&] { list.Line(2); }), expected);
  // With nothing selected ItemIndex is -1, which Line refuses like any index out of range.
  QCOMPARE(message([&] { list.Line(list.ItemIndex()); }), expected);
  QCOMPARE(message([&] { list.Delete(2); }), expected);
  // The failed Delete removed nothing.
  QCOMPARE(list.Count(), 2);
}

void ControlsTest::listBoxProgramSelectionRunsNothing() {
  Form host;
  ListBox &list = *new ListBox(host, "list", {0, 0, 200, 200});
  QListWidget *view = WidgetOf<QListWidget>(list);
  QVERIFY(ShowOnScreen(host));
  Count clicks;
  list.OnClick = clicks();
  // Kept sorted: a, b, c.
  list.SetLines({"c", "a", "b"});
  list.SetItemIndex(1);
  QCOMPARE(list.ItemIndex(), 1);
  QVERIFY(view->item(1)->isSelected());
  list.SetItemIndex(2);
  list.Add("0");
  list.Delete(0);
  list.SetItemIndex(-1);
  QCOMPARE(list.ItemIndex(), -1);
  QCOMPARE(view->selectedItems().size(), 0);
  // An index past the end selects nothing, without an error.
  list.SetItemIndex(7);
  QCOMPARE(list.ItemIndex(), -1);
  list.SetLines({"x"});
  // None of these program calls ran the click handler.
  QCOMPARE(clicks.runs, 0);
}

void ControlsTest::listBoxUserSelectionRunsOnClick() {
  Form host;
  ListBox &list = *new ListBox(host, "list", {0, 0, 200, 200});
  QListWidget *view = WidgetOf<QListWidget>(list);
  list.SetLines({"a", "b", "c", "d"});
  QVERIFY(ShowOnScreen(host));
  std::vector<Bytes> seen;
  // The handler reads the line now selected.
  list.OnClick = [&] { seen.push_back(list.Line(list.ItemIndex())); };

  // The mouse: the handler reads the line just chosen.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualItemRect(view->item(2)).center());
  QCOMPARE(list.ItemIndex(), 2);
  QCOMPARE(seen, (std::vector<Bytes>{"c"}));

  // The arrow keys.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Down);
  QCOMPARE(list.ItemIndex(), 3);
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Up);
  QCOMPARE(list.ItemIndex(), 1);
  // One run per move: down to d, up to c, up to b.
  QCOMPARE(seen, (std::vector<Bytes>{"c", "d", "c", "b"}));
  // At the first line Up moves nothing and runs nothing.
  QTest::keyClick(view, Qt::Key_Home);
  // Home moves to a and runs; Up then has nowhere to go.
  QTest::keyClick(view, Qt::Key_Up);
  QCOMPARE(seen, (std::vector<Bytes>{"c", "d", "c", "b", "a"}));

  // A Ctrl+click cannot leave the list without a selected line.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    view->visualItemRect(view->item(0)).center());
  // A Ctrl+click on the selected row leaves it selected.
  QCOMPARE(list.ItemIndex(), 0);
  QVERIFY(view->item(0)->isSelected());
  // Nor can a click below the last line.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 190));
  // (5, 190) lies below the four rows.
  QCOMPARE(list.ItemIndex(), 0);
}

void ControlsTest::listBoxAddAndDeleteKeepTheSelectedLine() {
  Form host;
  ListBox &list = *new ListBox(host, "list", {0, 0, 200, 200});
  list.SetLines({"b", "d", "f"});
  list.SetItemIndex(1); // "d"
  // "a" sorts first; "d" moves to index 2 and stays selected.
  QCOMPARE(list.Add("a"), 0);
  QCOMPARE(list.Line(list.ItemIndex()), Bytes("d"));
  // a, b, d, e, f: "e" goes in at 3.
  QCOMPARE(list.Add("e"), 3);
  QCOMPARE(list.Line(list.ItemIndex()), Bytes("d"));
  list.Delete(0);
  QCOMPARE(list.Line(list.ItemIndex()), Bytes("d"));
  // Deletes "f", now the last line, at 3.
  list.Delete(3);
  QCOMPARE(list.Line(list.ItemIndex()), Bytes("d"));
  // Deleting the selected line leaves none selected.
  list.Delete(list.ItemIndex());
  QCOMPARE(list.ItemIndex(), -1);
  QCOMPARE(list.Lines(), (std::vector<Bytes>{"b", "e"}));
  // With nothing selected an added line is not selected either.
  list.Add("c");
  QCOMPARE(list.ItemIndex(), -1);
}

// ---------------------------------------------------------------- forms

void ControlsTest::formShowRunsBeforeTheFormIsDrawn() {
  ProbeForm form;
  // A size of its own for the window to show with.
  WidgetOf(form)->resize(100, 50);
  QCOMPARE(form.shows, 0);
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
  // FormShow ran once.
  QCOMPARE(form.shows, 1);
  // It ran before the window was on screen.
  QVERIFY(!form.exposedAtShow);
  // Shown again: it runs again; already shown: not.
  form.Show();
  // Already visible: FormShow does not run again.
  QCOMPARE(form.shows, 1);
  form.Hide();
  form.Show();
  QCOMPARE(form.shows, 2);

  // An error in the show handler is shown and the form is shown all the same.
  ProbeForm failing;
  failing.onShow = [] { throw platform::Error("ﾌｧｲﾙ SetKolvo.def は開けません"); };
  BoxSeen seen;
  ModalHelper helper(ReadAndPress(seen, OkText()));
  failing.Show();
  // The box came and was answered from within Show.
  QVERIFY(helper.Answered());
  QCOMPARE(seen.text, QStringLiteral("ﾌｧｲﾙ SetKolvo.def は開けません."));
  // The form is shown all the same.
  QVERIFY(failing.Visible());
}

void ControlsTest::deferredControlsAreMadeOnceTheMainFormIsOnScreen() {
  Application &app = Application::Instance();
  FormRef<ProbeForm> mainForm;
  // mainForm is the form the deferral waits for, as the "before" and "after" in the log show.
  app.CreateForm(mainForm);
  // The scope guard deletes the main form however the test ends.
  const auto freeForms = qScopeGuard([&] { delete mainForm.get(); });
  WidgetOf(*mainForm)->resize(100, 50);
  // From here on, a form made puts off its controls.
  app.DeferControlsUntilMainFormShown();

  std::vector<std::string> log;
  LateForm a("a", log, mainForm);
  auto *freed = new LateForm("freed", log, mainForm);
  LateForm b("b", log, mainForm);
  // A form freed while waiting drops out of the queue.
  delete freed;
  QVERIFY(a.label == nullptr && b.label == nullptr);
  // Processing events alone makes nothing.
  QCoreApplication::processEvents();
  QVERIFY(log.empty());

  // Shown, the main form is drawn first; then the others make theirs, in
  // the order they were made, and a freed one is left out. A form made once
  // the main form is shown makes its own at once.
  mainForm->Show();
  // Made after Show was asked but before the window is exposed: its controls come at once, so its
  // log says "before".
  LateForm early("early", log, mainForm);
  QVERIFY(early.label != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(*mainForm)));
  // a and b follow in the order made, once the main form is on screen; the freed form is left out.
  QTRY_COMPARE(log, (std::vector<std::string>{"early before", "a after", "b after"}));
  QVERIFY(a.label != nullptr && &a.label->Owner() == &a && b.label != nullptr);
}

void ControlsTest::deferredControlsAreMadeSoonerWhenNeeded() {
  Application &app = Application::Instance();
  FormRef<ProbeForm> mainForm;
  app.CreateForm(mainForm);
  const auto freeForms = qScopeGuard([&] { delete mainForm.get(); });
  std::vector<std::string> log;

  // A waiting form that is shown makes them first, before its show handler,
  // and every waiting form makes them with it, in order.
  app.DeferControlsUntilMainFormShown();
  // The main form is never shown in this test, so every entry logs "before".
  LateForm a("a", log, mainForm);
  LateForm b("b", log, mainForm);
  WidgetOf(b)->resize(100, 50);
  b.onShow = [&] { log.push_back(b.label != nullptr ? "shown with" : "shown without"); };
  b.Show();
  QCOMPARE(log, (std::vector<std::string>{"a before", "b before", "shown with"}));
  b.Hide();

  // So does any timer, before its handler runs.
  log.clear();
  app.DeferControlsUntilMainFormShown();
  LateForm c("c", log, mainForm);
  // A 1 ms period.
  Timer timer(nullptr, 1);
  timer.OnTimer = [&] {
    // Stops itself after one tick.
    timer.SetEnabled(false);
    log.push_back(c.label != nullptr ? "tick with" : "tick without");
  };
  QTRY_COMPARE(log, (std::vector<std::string>{"c before", "tick with"}));
}

void ControlsTest::formCloseRules_data() {
  QTest::addColumn<QString>("handler");
  QTest::addColumn<bool>("closed");
  QTest::newRow("allows") << "allow" << true;
  QTest::newRow("refuses") << "refuse" << false;
  // A close handler that throws counts as a refusal, and its error is shown.
  QTest::newRow("raises") << "raise" << false;
}

void ControlsTest::formCloseRules() {
  QFETCH(QString, handler);
  QFETCH(bool, closed);
  ProbeForm form;
  form.onClose = [handler](bool &allow) {
    if (handler == QLatin1String("refuse"))
      allow = false;
    if (handler == QLatin1String("raise"))
      throw platform::Error("ﾌｧｲﾙ x は開けません");
  };
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
  std::unique_ptr<ModalHelper> helper;
  BoxSeen seen;
  // Only the raising handler shows a box.
  if (handler == QLatin1String("raise"))
    helper = std::make_unique<ModalHelper>(ReadAndPress(seen, OkText()));
  // QWidget::close returns whether the close was accepted.
  QCOMPARE(WidgetOf(form)->close(), closed);
  QCOMPARE(form.closes, 1);
  QCOMPARE(form.Visible(), !closed);
  if (helper) {
    QVERIFY(helper->Answered());
    QCOMPARE(seen.text, QStringLiteral("ﾌｧｲﾙ x は開けません."));
  }
  // A refused close may be asked again, and runs the handler again.
  if (!closed) {
    form.onClose = nullptr;
    QVERIFY(WidgetOf(form)->close());
    QCOMPARE(form.closes, 2);
  }
}

void ControlsTest::placeInsideMovesTheLeastDistance_data() {
  QTest::addColumn<QRect>("frame");
  QTest::addColumn<QRect>("area");
  QTest::addColumn<QPoint>("expected");
  // The frame's top-left moves just enough for the frame to lie inside the area. 650 + 62 passes
  // the small screen's 600, so y becomes 600 - 62 = 538; past the right edge x becomes 800 - 190 =
  // 610.
  const QRect big(0, 0, 1280, 1024), small(0, 0, 800, 600);
  QTest::newRow("fits: stays") << QRect(0, 650, 190, 62) << big << QPoint(0, 650);
  QTest::newRow("fits exactly at the bottom") << QRect(0, 962, 190, 62) << big << QPoint(0, 962);
  QTest::newRow("below a small screen") << QRect(0, 650, 190, 62) << small << QPoint(0, 538);
  QTest::newRow("framed, below a small screen")
      << QRect(0, 650, 196, 88) << small << QPoint(0, 512);
  QTest::newRow("past the right edge") << QRect(700, 10, 190, 62) << small << QPoint(610, 10);
  QTest::newRow("above and left of a panel's area")
      << QRect(0, 0, 190, 62) << QRect(40, 30, 760, 570) << QPoint(40, 30);
  // Larger than the area on both axes, the frame is put at the area's top-left corner.
  QTest::newRow("larger than the area: its corner inside")
      << QRect(0, 650, 900, 700) << small << QPoint(0, 0);
}

void ControlsTest::placeInsideMovesTheLeastDistance() {
  QFETCH(QRect, frame);
  QFETCH(QRect, area);
  QFETCH(QPoint, expected);
  const Point place = PlaceInside({frame.x(), frame.y(), frame.width(), frame.height()},
                                  {area.x(), area.y(), area.width(), area.height()});
  QCOMPARE(QPoint(place.x, place.y), expected);
}

void ControlsTest::formKeptOnScreenWhereItDoesNotFit() {
  // The primary screen's area, without its panels.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ProbeForm form;
  form.SetClientSize(190, 62);
  WidgetOf(form)->move(0, area.bottom() + 50); // wholly below the screen
  form.SetKeepOnScreen(true);
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
  QVERIFY(area.contains(WidgetOf(form)->frameGeometry()));
  // Moved up just enough: the frame's bottom on the area's bottom.
  QCOMPARE(WidgetOf(form)->frameGeometry().bottom(), area.bottom());
  // x was already inside and stays 0.
  QCOMPARE(WidgetOf(form)->x(), 0);
}

void ControlsTest::formCentresOnFirstShowOnly() {
  ProbeForm form;
  form.SetClientSize(300, 200);
  form.SetCentreOnFirstShow(true);
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // By integer division: an area 1280 wide starting at x 0 gives (1280 - 300) / 2 = 490.
  QCOMPARE(WidgetOf(form)->pos(),
           QPoint(area.x() + (area.width() - 300) / 2, area.y() + (area.height() - 200) / 2));
  form.Hide();
  WidgetOf(form)->move(10, 20);
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(form)));
  // The second show leaves the form where it was moved.
  QCOMPARE(WidgetOf(form)->pos(), QPoint(10, 20));
}

void ControlsTest::formGivesFontsAndPlacesItsMenuWhenFirstShown() {
  const QFont gothic = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12);
  const QFont mincho = MakeFont(QStringLiteral("ＭＳ Ｐ明朝"), 16);
  ProbeForm form;
  form.SetFont({"ＭＳ Ｐゴシック", 12});
  form.SetMainMenu({"MainMenu1", {{"Help", "Help", {}}}});
  form.SetClientSize(300, 200);
  Edit *edit = new Edit(form, "edit", {0, 0, 100, 24});
  edit->SetFont({"ＭＳ Ｐ明朝", 16});
  Label *label = new Label(form, "label", "期間指定", {0, 40});
  QWidget *window = WidgetOf(form);
  // The form's controls sit in a client widget below any menu bar.
  QWidget *client = form.GetNative().client;
  QVERIFY(client != nullptr);
  QCOMPARE(WidgetOf(*edit)->parentWidget(), client);
  // A form never shown has loaded none of its fonts and made no menu bar.
  QVERIFY(window->font() != gothic && WidgetOf(*edit)->font() != mincho);
  QVERIFY(form.GetNative().menuBar.isNull());

  QVERIFY(ShowOnScreen(form));
  QCOMPARE(window->font(), gothic);
  // A control with no font of its own takes the form's.
  QCOMPARE(WidgetOf(*label)->font(), gothic);
  // One with a font of its own keeps it.
  QCOMPARE(WidgetOf(*edit)->font(), mincho);
  QMenuBar *menu = form.GetNative().menuBar;
  QVERIFY(menu != nullptr);
  QCOMPARE(menu->objectName(), QStringLiteral("MainMenu1"));
  auto *help = window->findChild<QMenu *>(QStringLiteral("Help"));
  QVERIFY(help != nullptr);
  // The bar's only entry is the Help menu.
  QCOMPARE(menu->actions(), QList<QAction *>{help->menuAction()});
  QCOMPARE(menu->font(), gothic);
  const int menuHeight = menu->sizeHint().height();
  QVERIFY(menuHeight > 0);
  // The menu bar across the top, as wide as the client area.
  QCOMPARE(menu->geometry(), QRect(0, 0, 300, menuHeight));
  QCOMPARE(client->geometry(), QRect(0, menuHeight, 300, 200));
  // The window grows by the menu bar's height; the client area keeps the size set.
  QCOMPARE(window->size(), QSize(300, 200 + menuHeight));
  // The label is sized to its text.
  QCOMPARE(WidgetOf(*label)->size(), WidgetOf(*label)->sizeHint());
  // From then on a font is given at once.
  label->SetFont({"ＭＳ Ｐ明朝", 16});
  // Once the form has been shown, a new font is given at once.
  QCOMPARE(WidgetOf(*label)->font(), mincho);
}

void ControlsTest::showModalReturnsWhenClosedAndSurvivesRelease() {
  // A plain modal show: the form is the modal window until it is closed.
  ProbeForm form;
  WidgetOf(form)->resize(120, 80);
  QWidget *modalSeen = nullptr;
  form.onShow = [&] {
    // Posted with the form's widget as context, the call runs inside the modal loop and is dropped
    // if the widget is gone.
    QTimer::singleShot(0, WidgetOf(form), [&] {
      modalSeen = QApplication::activeModalWidget();
      WidgetOf(form)->close();
    });
  };
  // Returns only once the form is closed.
  form.ShowModal();
  QCOMPARE(modalSeen, WidgetOf(form));
  QCOMPARE(form.closes, 1);
  QVERIFY(!form.Visible());
  // The modality is reset once the show is over.
  QCOMPARE(WidgetOf(form)->windowModality(), Qt::NonModal);

  // A close that is refused keeps the modal show going.
  ProbeForm stubborn;
  int asked = 0;
  stubborn.onShow = [&] {
    QTimer::singleShot(0, WidgetOf(stubborn), [&] { WidgetOf(stubborn)->close(); });
  };
  stubborn.onClose = [&](bool &allow) {
    // The first close is refused, and another close is posted.
    if (++asked == 1) {
      allow = false;
      QTimer::singleShot(0, WidgetOf(stubborn), [&] { WidgetOf(stubborn)->close(); });
    }
  };
  stubborn.ShowModal();
  // Two closes asked: the refused one left the modal show running.
  QCOMPARE(asked, 2);

  // A form that releases itself while it closes is freed after the show
  // has returned, never from inside its own modal loop.
  FormRef<ProbeForm> released = new ProbeForm;
  released->onShow = [&] {
    QTimer::singleShot(0, WidgetOf(*released), [&] { released->Close(); });
  };
  released->onClose = [&](bool &) { released->Release(); };
  released->ShowModal();
  // Still alive when ShowModal returns.
  QVERIFY(!released.isNull());
  QVERIFY(!released->Visible());
  // Freed later, from the event loop.
  QTRY_VERIFY(released.isNull());
}

namespace {

// A child that, as it goes, sends its form's window what a window system may
// send a window being torn down: the form is by then gone, and nothing may
// treat the window as a form's any more.
class DyingChild : public QWidget {
public:
  using QWidget::QWidget;
  ~DyingChild() override {
    QEvent hide(QEvent::Hide);
    // parentWidget() still names the form's widget while this child is being destroyed.
    QCoreApplication::sendEvent(parentWidget(), &hide);
    QEvent state(QEvent::WindowStateChange);
    QCoreApplication::sendEvent(parentWidget(), &state);
  }
};

} // namespace

void ControlsTest::showModalEndsWhenItsFormIsDeleted() {
  // Deleted outright from inside its modal loop: the show ends, and the form
  // is let go of before its widget part goes (UBSan reports a downcast of the
  // half-destroyed form otherwise).
  Form owner;
  WidgetOf(owner)->resize(200, 100);
  owner.Show();
  FormRef<ProbeForm> form = new ProbeForm;
  form->SetOwner(owner);
  new DyingChild(WidgetOf(*form));
  // Deleted from a zero timer with the owner as context, so the delete runs inside the form's
  // modal loop.
  form->onShow = [&] { QTimer::singleShot(0, WidgetOf(owner), [&] { delete form.get(); }); };
  // The guard ends the loop with code 1 after 5 s, so a show that never returns fails the test
  // instead of hanging it.
  QTimer guard;
  bool timedOut = false;
  guard.setSingleShot(true);
  connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  guard.start(5000);
  form->ShowModal();
  QVERIFY(!timedOut);
  QVERIFY(form.isNull());
  // The owner is not watched any more: changing its state touches nothing.
  WidgetOf(owner)->showMinimized();
  WidgetOf(owner)->showNormal();
}

void ControlsTest::ownedModalFormAndOwnerMinimizeTogether() {
  Form owner;
  WidgetOf(owner)->resize(300, 200);
  owner.Show();
  QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(owner)));
  ProbeForm dialog;
  WidgetOf(dialog)->resize(100, 60);
  // SetOwner makes the dialog a window of its own whose Qt parent is the owner.
  dialog.SetOwner(owner);
  QVERIFY(WidgetOf(dialog)->isWindow());
  QCOMPARE(WidgetOf(dialog)->parentWidget(), WidgetOf(owner));
  QStringList seen;
  // Reads "owner/dialog", each "min" or "normal".
  const auto states = [&] {
    return QStringLiteral("%1/%2").arg(WidgetOf(owner)->isMinimized() ? "min" : "normal",
                                       WidgetOf(dialog)->isMinimized() ? "min" : "normal");
  };
  dialog.onShow = [&] {
    // Only the first show runs the steps.
    if (!seen.isEmpty())
      return;
    // Posted, so the steps run inside the modal loop once the dialog is up.
    QTimer::singleShot(0, WidgetOf(dialog), [&] {
      // A dialog of its owner: the window system keeps it above it.
      seen << (WidgetOf(dialog)->windowHandle() &&
                       WidgetOf(dialog)->windowHandle()->transientParent() ==
                           WidgetOf(owner)->windowHandle()
                   ? QStringLiteral("transient")
                   : QStringLiteral("not transient"));
      // Each step as the window system reports a user's click on a title
      // bar or a taskbar entry, settling in between.
      WidgetOf(owner)->windowHandle()->setWindowStates(
          Qt::WindowMinimized); // the owner takes the dialog along
      // QTRY_COMPARE polls, running events, until both windows report the states asked for.
      QTRY_COMPARE(states(), QStringLiteral("min/min"));
      seen << states();
      WidgetOf(owner)->windowHandle()->setWindowStates(Qt::WindowNoState); // and brings it back
      QTRY_COMPARE(states(), QStringLiteral("normal/normal"));
      seen << states();
      WidgetOf(dialog)->windowHandle()->setWindowStates(
          Qt::WindowMinimized); // minimized alone, it takes its owner
      QTRY_COMPARE(states(), QStringLiteral("min/min"));
      seen << states();
      WidgetOf(owner)->windowHandle()->setWindowStates(
          Qt::WindowNoState); // so restoring the owner brings both back
      QTRY_COMPARE(states(), QStringLiteral("normal/normal"));
      seen << states();
      QVERIFY(dialog.Visible());
      // Closing the dialog ends the modal show.
      WidgetOf(dialog)->close();
    });
  };
  dialog.ShowModal();
  QCOMPARE(seen, (QStringList{QStringLiteral("transient"), QStringLiteral("min/min"),
                              QStringLiteral("normal/normal"), QStringLiteral("min/min"),
                              QStringLiteral("normal/normal")}));
  // Once the show is over the two go their own ways again.
  WidgetOf(owner)->windowHandle()->setWindowStates(Qt::WindowMinimized);
  QTRY_VERIFY(WidgetOf(owner)->isMinimized());
  // 50 ms for a dialog minimise, were one to follow, to arrive.
  QTest::qWait(50);
  QVERIFY(!WidgetOf(dialog)->isMinimized());
}

void ControlsTest::askYesNoCancel_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("answer");
  // Each row answers by a button's caption or by a key: Return takes the default answer, はい, and
  // Escape cancels.
  QTest::newRow("はい") << "はい" << int(Answer::Yes);
  QTest::newRow("いいえ") << "いいえ" << int(Answer::No);
  QTest::newRow("キャンセル") << "キャンセル" << int(Answer::Cancel);
  QTest::newRow("Enter takes the default") << "Return" << int(Answer::Yes);
  QTest::newRow("Escape cancels") << "Escape" << int(Answer::Cancel);
}

void ControlsTest::askYesNoCancel() {
  QFETCH(QString, how);
  QFETCH(int, answer);
  BoxSeen seen;
  ModalHelper helper([&](QWidget *widget) {
    auto *box = qobject_cast<QMessageBox *>(widget);
    QVERIFY(box != nullptr);
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    // Captions are kept as Qt gives them, mnemonics and all.
    for (QAbstractButton *b : box->buttons())
      seen.buttons.append(b->text());
    if (how == QLatin1String("Return"))
      QTest::keyClick(box, Qt::Key_Return);
    else if (how == QLatin1String("Escape"))
      QTest::keyClick(box, Qt::Key_Escape);
    else
      ModalHelper::Press(how)(box);
  });
  Form owner;
  // AskYesNoCancel returns once the box has been answered.
  const Answer got = AskYesNoCancel(owner, "変更を保存しますか?");
  QVERIFY(helper.Answered());
  QCOMPARE(int(got), answer);
  // The caption is the application's title.
  QCOMPARE(seen.caption, QString::fromStdString(Application::Instance().Title()));
  QCOMPARE(seen.text, QStringLiteral("変更を保存しますか?"));
  QCOMPARE(seen.icon, QMessageBox::Question);
  // Sorted on both sides, so the order of the buttons is not checked.
  seen.buttons.sort();
  QStringList expected{QStringLiteral("はい"), QStringLiteral("いいえ"),
                       QStringLiteral("キャンセル")};
  expected.sort();
  QCOMPARE(seen.buttons, expected);
}

namespace {

// The open dialog as the user sees it, or nothing when the box is none.
QFileDialog *AsFileDialog(QWidget *widget) {
  return qobject_cast<QFileDialog *>(widget);
}

// Pairs of description and pattern, every part separated by "|".
const std::string kFilter = "実行ﾌｧｲﾙ (*.exe)|*.exe|全てのﾌｧｲﾙ (*.*)|*.*";

// The user goes to a folder and types a name into the dialog's name field.
void TypeName(QFileDialog *dialog, const QString &folder, const QString &name) {
  dialog->setDirectory(folder);
  // fileNameEdit is the name field of Qt's own file dialog.
  QLineEdit *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  // QVERIFY returns from this function on failure, and no name is set.
  QVERIFY(field != nullptr);
  field->setText(name);
}

bool MakeFile(const QString &path) {
  QFile file(path);
  // Creates an empty file; false when it cannot be opened for writing.
  return file.open(QIODevice::WriteOnly);
}

} // namespace

void ControlsTest::openFileDialogFiltersAndFullName() {
  Form owner;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(MakeFile(dir.filePath(QStringLiteral("prog.exe"))));
  // The current folder, to check afterwards that the dialog left it as it was.
  const QString cwd = QDir::currentPath();

  QStringList filters, exeFiltering, allFiltering;
  QString selectedFilter;
  // Starts true, so a check that never ran fails.
  bool native = true;
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    filters = dialog->nameFilters();
    selectedFilter = dialog->selectedNameFilter();
    // Qt's own dialog rather than the system's, so its widgets can be reached.
    native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    // What the folder view really filters with, for each choice.
    if (auto *files = dialog->findChild<QFileSystemModel *>()) {
      exeFiltering = files->nameFilters();
      dialog->selectNameFilter(filters.at(1));
      allFiltering = files->nameFilters();
    }
    // The user walks to another folder and picks a program there.
    TypeName(dialog, dir.path(), QStringLiteral("prog.exe"));
    // accept handles the name as the Open button does.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  // The filter, "Def" as the default extension, and no starting name.
  const std::optional<Bytes> chosen = OpenFileDialog(owner, kFilter, "Def", Bytes());
  QVERIFY(helper.Answered());
  QVERIFY(!native);
  // The description shows; "*.*" filters as every file does, and the
  // program choice lets every name through to be sorted by what may run.
  QCOMPARE(filters, (QStringList{QStringLiteral("実行ﾌｧｲﾙ (*.exe) (*)"),
                                 QStringLiteral("全てのﾌｧｲﾙ (*.*) (*)")}));
  // The selected choice reads without the appended " (*)".
  QCOMPARE(selectedFilter, QStringLiteral("実行ﾌｧｲﾙ (*.exe)"));
  QCOMPARE(exeFiltering, QStringList{QStringLiteral("*")});
  QCOMPARE(allFiltering, QStringList{QStringLiteral("*")});
  QVERIFY(chosen.has_value());
  // The full path of the chosen file.
  QCOMPARE(QString::fromStdString(*chosen), dir.filePath(QStringLiteral("prog.exe")));
  QCOMPARE(QDir::currentPath(), cwd);
}

void ControlsTest::openFileDialogStartsAtLastNameAndCancels() {
  Form owner;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString last = dir.filePath(QStringLiteral("last.exe"));
  QVERIFY(MakeFile(last));
  QString folder;
  QStringList selected;
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    folder = dialog->directory().absolutePath();
    selected = dialog->selectedFiles();
    // Cancelled, so no name comes back.
    dialog->reject();
  });
  const std::optional<Bytes> chosen = OpenFileDialog(owner, kFilter, "Def", last.toStdString());
  QVERIFY(helper.Answered());
  QVERIFY(!chosen.has_value());
  // The dialog starts in the folder of the last name...
  QCOMPARE(folder, QDir(dir.path()).absolutePath());
  // ...with that file selected.
  QCOMPARE(selected, QStringList{last});
}

void ControlsTest::openFileDialogAsksBeforeANewFile_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("result");
  // A new name without an extension gets ".Def"; one with its own is kept; いいえ leaves the dialog
  // open with nothing chosen.
  QTest::newRow("created, default extension") << "newlist"
                                              << "はい"
                                              << "newlist.Def";
  QTest::newRow("created, own extension") << "run.sh"
                                          << "はい"
                                          << "run.sh";
  QTest::newRow("not created") << "newlist"
                               << "いいえ"
                               << "";
}

void ControlsTest::openFileDialogAsksBeforeANewFile() {
  Form owner;
  QFETCH(QString, typed);
  QFETCH(QString, answer);
  QFETCH(QString, result);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QString question;
  bool stillOpen = false;
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    TypeName(dialog, dir.path(), typed);
    {
      // Answers the question accept opens inside the dialog; its block ends before the dialog is
      // read, so a question that never came is reported there.
      ModalHelper ask([&](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
          question = message->text();
        ModalHelper::Press(answer)(box);
      });
      // The question opens and is answered before accept returns.
      QMetaObject::invokeMethod(dialog, "accept");
    }
    // After いいえ the dialog is still open, and is then cancelled.
    stillOpen = dialog->isVisible();
    if (stillOpen)
      dialog->reject();
  });
  const std::optional<Bytes> chosen = OpenFileDialog(owner, kFilter, "Def", Bytes());
  QVERIFY(helper.Answered());
  QVERIFY(question.contains(QStringLiteral("作成しますか")));
  if (result.isEmpty()) {
    QVERIFY(stillOpen);
    QVERIFY(!chosen.has_value());
  } else {
    // The question names the file that would be created, e.g. "newlist.Def".
    QVERIFY(question.contains(result));
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), dir.filePath(result));
  }
  // Only the name is handed back: the dialog creates nothing.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void ControlsTest::openFileDialogRefusesNameCp932CannotHold() {
  Form owner;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // The file exists, so only the characters of its name can stop it.
  QVERIFY(MakeFile(dir.filePath(QStringLiteral("😀.exe"))));
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    TypeName(dialog, dir.path(), QStringLiteral("😀.exe"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QString message;
  try {
    // OpenFileDialog throws once the dialog has accepted the name.
    OpenFileDialog(owner, kFilter, "Def", Bytes());
  } catch (const platform::Error &e) {
    message = QString::fromUtf8(e.what());
  }
  QVERIFY(helper.Answered());
  // The error's own text has no full stop; the error box adds one when it shows it.
  QCOMPARE(message, QStringLiteral("「😀」はこのファイルの文字コード (シフトJIS) で表せません"));
}

namespace {

bool MakeFileWithMode(const QString &path, QFile::Permissions mode) {
  QFile file(path);
  // Each step must succeed: open, write one byte, set the mode.
  return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.setPermissions(mode);
}

// Read and write for the owner, read for the group; nobody may run it.
const QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
// The same, plus run for the owner and the group.
const QFile::Permissions kRunnable = kPlain | QFile::ExeOwner | QFile::ExeGroup;

// The names the dialog's folder view shows, once the folder has been read.
QStringList ShownNames(QFileDialog *dialog) {
  // treeView is the detail view of Qt's own file dialog.
  auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
  if (view == nullptr || view->model() == nullptr)
    return {};
  QStringList names;
  // The folder shown is the view's root.
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row)
    names.append(view->model()->index(row, 0, root).data().toString());
  // Sorted in QString order, capitals first, so "Tool.EXE" comes before "notes".
  names.sort();
  return names;
}

} // namespace

void ControlsTest::openFileDialogListsTheProgramsTheUserCanRun() {
  Form owner;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(MakeFileWithMode(dir.filePath(QStringLiteral("runme")), kRunnable));
  QVERIFY(MakeFileWithMode(dir.filePath(QStringLiteral("notes")), kPlain));
  QVERIFY(MakeFileWithMode(dir.filePath(QStringLiteral("prog.exe")), kPlain));
  QVERIFY(MakeFileWithMode(dir.filePath(QStringLiteral("Tool.EXE")), kPlain));
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  // Under the program choice: the runnable file, both .exe names whatever their case, and the
  // folder; "notes" is left out.
  const QStringList programs{QStringLiteral("Tool.EXE"), QStringLiteral("prog.exe"),
                             QStringLiteral("runme"), QStringLiteral("sub")};
  const QStringList everything{QStringLiteral("Tool.EXE"), QStringLiteral("notes"),
                               QStringLiteral("prog.exe"), QStringLiteral("runme"),
                               QStringLiteral("sub")};

  QStringList first, all, again, choices;
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    // A failed check leaves the lambda early; the dialog still closes.
    const auto close = qScopeGuard([dialog] { dialog->reject(); });
    // fileTypeCombo is the dialog's list of filter choices.
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo != nullptr);
    for (int i = 0; i < combo->count(); ++i)
      choices.append(combo->itemText(i));
    dialog->setDirectory(dir.path());
    // Polled, as the folder is read in the background.
    QTRY_COMPARE(ShownNames(dialog), programs);
    first = ShownNames(dialog);
    // The second choice shows every file.
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    QTRY_COMPARE(ShownNames(dialog), everything);
    all = ShownNames(dialog);
    // And back to the first.
    dialog->selectNameFilter(dialog->nameFilters().at(0));
    QTRY_COMPARE(ShownNames(dialog), programs);
    again = ShownNames(dialog);
  });
  // The dialog is cancelled, so no name comes back and none is read.
  OpenFileDialog(owner, kFilter, "Def", Bytes());
  QVERIFY(helper.Answered());
  // The choices read as they always did.
  QCOMPARE(choices,
           (QStringList{QStringLiteral("実行ﾌｧｲﾙ (*.exe)"), QStringLiteral("全てのﾌｧｲﾙ (*.*)")}));
  QCOMPARE(first, programs);
  QCOMPARE(all, everything);
  QCOMPARE(again, programs);
}

void ControlsTest::openFileDialogTakesAnExistingNameAsTyped_data() {
  QTest::addColumn<QString>("typed");
  // Two files that exist without an extension: one runnable, one not.
  QTest::newRow("a program without extension") << "runme";
  QTest::newRow("a plain file without extension") << "notes";
}

void ControlsTest::openFileDialogTakesAnExistingNameAsTyped() {
  Form owner;
  QFETCH(QString, typed);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(MakeFileWithMode(dir.filePath(QStringLiteral("runme")), kRunnable));
  QVERIFY(MakeFileWithMode(dir.filePath(QStringLiteral("notes")), kPlain));
  QString question;
  bool stillOpen = false;
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    TypeName(dialog, dir.path(), typed);
    // Any question that comes is noted and answered いいえ.
    QTimer asked;
    // Polls every 10 ms while accept runs; being local to the lambda it stops when the lambda
    // ends.
    asked.setInterval(10);
    QObject::connect(&asked, &QTimer::timeout, [&] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        question = box->text();
        ModalHelper::Press(QStringLiteral("いいえ"))(box);
      }
    });
    asked.start();
    QMetaObject::invokeMethod(dialog, "accept");
    stillOpen = dialog->isVisible();
    if (stillOpen)
      dialog->reject();
  });
  const std::optional<Bytes> chosen = OpenFileDialog(owner, kFilter, "Def", Bytes());
  QVERIFY(helper.Answered());
  // No question comes for a file that exists.
  QCOMPARE(question, QString());
  // The dialog closed on accept.
  QVERIFY(!stillOpen);
  QVERIFY(chosen.has_value());
  // Taken as typed, with no ".Def" appended.
  QCOMPARE(QString::fromStdString(*chosen), dir.filePath(typed));
}

void ControlsTest::openFileDialogColumnsAreReadable() {
  Form owner;
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  {
    // A size such as "146.48 KiB" is wider than Qt's default column.
    QFile big(dir.filePath(QStringLiteral("a-program-with-a-longer-name.exe")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 149999 bytes.
    QCOMPARE(big.write(QByteArray(149999, 'x')), qint64(149999));
  }
  QString cut;
  ModalHelper helper([&](QWidget *widget) {
    QFileDialog *dialog = AsFileDialog(widget);
    QVERIFY(dialog != nullptr);
    // The dialog is cancelled however the lambda ends.
    const auto close = qScopeGuard([dialog] { dialog->reject(); });
    dialog->setDirectory(dir.path());
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view != nullptr);
    // Polled until the folder's one file shows.
    QTRY_COMPARE(ShownNames(dialog).size(), 1);
    // Gives the view time to size its columns.
    QTest::qWait(100);
    QHeaderView *header = view->header();
    // Column 0, the name, is left out.
    for (int column = 1; column < header->count(); ++column) {
      if (header->isSectionHidden(column))
        continue;
      // A column needs room for the widest of its cells and for its header label, whichever is
      // larger.
      const int needed = std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                                  header->sectionSizeHint(column));
      if (header->sectionSize(column) < needed)
        cut += QStringLiteral("column %1: %2 < %3; ")
                   .arg(column)
                   .arg(header->sectionSize(column))
                   .arg(needed);
    }
    // Every column is in view, none beyond the right edge.
    if (header->length() > view->viewport()->width())
      cut += QStringLiteral("columns %1 wider than the view %2")
                 .arg(header->length())
                 .arg(view->viewport()->width());
  });
  OpenFileDialog(owner, kFilter, "Def", Bytes());
  QVERIFY(helper.Answered());
  // Every column wide enough, and all of them in view.
  QCOMPARE(cut, QString());
}

// ---------------------------------------------------------------- message loop

void ControlsTest::runEndsWhenMainFormClosesAndDestroysForms() {
  Application &app = Application::Instance();
  FormRef<ProbeForm> mainForm;
  FormRef<ProbeForm> hidden;
  // mainForm is made first, hidden second.
  app.CreateForm(mainForm);
  app.CreateForm(hidden);
  QVERIFY(mainForm != nullptr && hidden != nullptr);
  QVERIFY(!mainForm->Visible());
  // Second references, read after Run to see whether the forms were destroyed.
  FormRef<ProbeForm> mainAlive(mainForm), hiddenAlive(hidden);

  // Closing the main form before the loop runs ends nothing, and leaves the
  // modal boxes working.
  mainForm->Show();
  // Closing the main form outside the loop is accepted and ends nothing.
  QVERIFY(WidgetOf(*mainForm)->close());
  {
    ModalHelper helper(ModalHelper::Press(OkText()));
    Application::Instance().ShowError("x");
    QVERIFY(helper.Answered());
  }

  int mainShows = 0, mainCloses = 0, hiddenCloses = 0;
  // Starts true, so a show handler that never ran fails the check.
  bool exposedAtShow = true;
  mainForm->onShow = [&] {
    ++mainShows;
    QWindow *window = WidgetOf(*mainForm)->windowHandle();
    exposedAtShow = window != nullptr && window->isExposed();
    // The close is posted, so it runs from the loop Run starts.
    QTimer::singleShot(0, WidgetOf(*mainForm), [&] { mainForm->Close(); });
  };
  // The first close is refused: the loop must go on until one is accepted.
  mainForm->onClose = [&](bool &allow) {
    if (++mainCloses == 1) {
      allow = false;
      QTimer::singleShot(0, WidgetOf(*mainForm), [&] { mainForm->Close(); });
    }
  };
  hidden->onClose = [&](bool &) { ++hiddenCloses; };

  // Run returns 0 once the main form has closed for good.
  QCOMPARE(app.Run(), 0);
  QCOMPARE(mainShows, 1);
  QVERIFY(!exposedAtShow);
  QCOMPARE(mainCloses, 2);
  // The hidden form neither kept the loop alive nor was asked to close.
  QCOMPARE(hiddenCloses, 0);
  // Both forms were destroyed as the loop ended.
  QVERIFY(mainAlive.isNull());
  QVERIFY(hiddenAlive.isNull());
}

int main(int argc, char **argv) {
  // Asked by offscreenWhenThereIsNoDisplay: which platform would start-up pick?
  if (argc > 1 && std::strcmp(argv[1], "--platform-name") == 0) {
    // Made as at start-up, which picks the platform.
    Application app(argc, argv);
    const char *inherited = std::getenv("QT_QPA_PLATFORM");
    // The platform Qt runs on, and QT_QPA_PLATFORM as this process has it, or "(unset)".
    std::printf("%s %s\n", qPrintable(QGuiApplication::platformName()),
                inherited != nullptr ? inherited : "(unset)");
    return 0;
  }
  Application app(argc, argv);
  ControlsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_controls.moc"
