// The clock window, start-up and the About box, as a user meets them.
#include "EditorFixture.h"
#include "ModalHelper.h"
#include "platform/ui/Application.h"
#include "shell/Startup.h"
#include "windows/Config.h"
#include "windows/Files.h"
#include "windows/Version.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <unistd.h>

class ClockTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString startDir_;

  static bool LooksLikeTime(const Bytes &text) {
    return QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
        .match(QString::fromStdString(text))
        .hasMatch();
  }

  // Opens an editor by double-clicking the clock (or as `open` does), runs
  // check while it is shown, then closes it.
  void WithEditorOpen(
      const std::function<void(TForm_Timer2 *)> &check, const std::function<void()> &open = [] {
        QTest::mouseDClick(Form_Timer1->Panel_Time, Qt::LeftButton);
      }) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
      auto *editor = qobject_cast<TForm_Timer2 *>(QApplication::activeModalWidget());
      QVERIFY(editor != nullptr);
      QPointer<TForm_Timer2> alive = editor;
      check(editor);
      ran = true;
      if (alive && alive->isVisible())
        alive->close();
    });
    open();
    QVERIFY(ran);
  }

private slots:
  void initTestCase() {
    // The clock takes the folder it starts in as the definition file's home.
    startDir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    CreateForms(platform::ui::Application::Instance());
  }

  void startUpMakesFiveHiddenWindowsInOrder() {
    QVERIFY(Form_Timer1 && Form_Timer2 && Form_Files && Form_Help && Form1);
    for (QWidget *w :
         std::initializer_list<QWidget *>{Form_Timer1, Form_Timer2, Form_Files, Form_Help, Form1})
      QVERIFY(!w->isVisible());
    QCOMPARE(DefFile, dir_.filePath(QStringLiteral("SetKolvo.def")).toStdString());
    QCOMPARE(Form_Timer1->windowTitle(), QStringLiteral("時計"));
    QCOMPARE(Form_Timer1->Panel_Time->Caption(), Bytes());
    // The hidden windows make their controls only once the clock is on screen.
    QVERIFY(Form_Timer2->Panel_Time == nullptr && Form_Help->BitBtn_OK == nullptr &&
            Form1->CheckBox1 == nullptr);
  }

  void showingTheClockLoadsTheTableBeforeTheFirstTick() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    WriteAll(dir_.filePath(QStringLiteral("SetKolvo.def")), a + "\r\n" + a + "\r\n");
    Form_Timer1->show();
    QCOMPARE(Form_Timer1->Schedule.Table.NextIndex, 3);
    QCOMPARE(Form_Timer1->size(), QSize(190, 62));
    QCOMPARE(Form_Timer1->Panel_Time->geometry(), QRect(0, 0, 190, 60));
    QTRY_VERIFY(LooksLikeTime(Form_Timer1->Panel_Time->Caption()));
    QVERIFY(Form_Timer2->Panel_Time != nullptr && Form_Help->BitBtn_OK != nullptr &&
            Form1->CheckBox1 != nullptr);
    // The hidden editor shows the same time as the clock.
    QCOMPARE(Form_Timer2->Panel_Time->Caption(), Form_Timer1->Panel_Time->Caption());
    // Only the clock is visible.
    int visible = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      visible += w->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);
  }

  void theDefinitionFileStaysWhereTheProgramStarted() {
    const Bytes before = DefFile;
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    Form_Timer1->LoadData();
    QCOMPARE(DefFile, before);
    QVERIFY(QDir::setCurrent(dir_.path()));
  }

  void doubleClickOpensANewModalEditorThatShowsTheTime() {
    TForm_Timer2 *startupEditor = Form_Timer2;
    QPointer<TForm_Timer2> first;
    WithEditorOpen([&](TForm_Timer2 *editor) {
      first = editor;
      QVERIFY(editor != startupEditor);
      QCOMPARE(Form_Timer2, editor);
      QCOMPARE(editor->PR_FName, DefFile);
      QCOMPARE(editor->windowTitle(), QStringLiteral("実行詳細設定"));
      QTRY_VERIFY(LooksLikeTime(editor->Panel_Time->Caption()));
      // The clock underneath takes no input while the editor is open.
      QVERIFY(!Form_Timer1->isActiveWindow() || QApplication::activeModalWidget() == editor);
    });
    QTRY_VERIFY(first.isNull());
    QCOMPARE(Form_Timer2, nullptr);
    // The start-up editor lives on, hidden, with its timer running.
    QVERIFY(!startupEditor->isVisible());
    QVERIFY(startupEditor->Timer1->isActive());
    // Ticks go on without writing to the freed editor.
    const Bytes shown = Form_Timer1->Panel_Time->Caption();
    QTRY_VERIFY(Form_Timer1->Panel_Time->Caption() != shown);
  }

  void returnOnTheClockOpensTheEditor_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }

  void returnOnTheClockOpensTheEditor() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Form_Timer1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form_Timer1));
    QPointer<TForm_Timer2> opened;
    WithEditorOpen(
        [&](TForm_Timer2 *editor) {
          opened = editor;
          QCOMPARE(Form_Timer2, editor);
          QCOMPARE(editor->PR_FName, DefFile);
          QVERIFY(editor->isVisible());
        },
        // To the clock's window, as the keyboard sends it.
        [&] {
          QTest::keyClick(Form_Timer1->windowHandle(), Qt::Key(key),
                          Qt::KeyboardModifiers(modifiers));
        });
    QTRY_VERIFY(opened.isNull());
    // Other keys open nothing (an editor would open, modally, inside the key's
    // handling, and the guard would close and count it).
    NoModalGuard none;
    Form_Timer1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form_Timer1));
    for (const Qt::Key other : {Qt::Key_Space, Qt::Key_Escape, Qt::Key_A})
      QTest::keyClick(Form_Timer1->windowHandle(), other);
    QCOMPARE(none.Count(), 0);
  }

  void aSecondEditorStartsFresh() {
    WithEditorOpen([](TForm_Timer2 *editor) {
      QTest::keyClicks(editor->Edit_Fname, "unsaved");
      QVERIFY(editor->ListBox_Timer->Count() == 3);
      ModalHelper ask(ModalHelper::Press(QStringLiteral("いいえ")));
      editor->close();
      QVERIFY(ask.Answered());
    });
    WithEditorOpen([](TForm_Timer2 *editor) {
      QCOMPARE(editor->ListBox_Timer->Count(), 2);
      QCOMPARE(editor->ListBox_Timer->ItemIndex(), -1);
      QCOMPARE(editor->Edit_Fname->Text(), Bytes());
    });
  }

  // The About box made hidden at start-up, shown after all: its labels are as
  // large as their texts, as in every box the Help command opens.
  void startUpAboutBoxShownHasItsLayout() {
    QPointer<TForm_Help> help = Form_Help;
    QVERIFY(help && !help->isVisible());
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    const std::pair<const char *, QRect> layout[] = {
        {"Image1", {8, 8, 32, 32}},       {"Label1", {56, 8, 188, 17}},
        {"Label3", {67, 36, 130, 15}},    {"Label2", {24, 64, 273, 15}},
        {"Label4", {64, 88, 150, 15}},    {"Label5", {24, 112, 260, 15}},
        {"BitBtn_OK", {224, 32, 75, 25}},
    };
    QCOMPARE(help->size(), QSize(306, 135));
    for (const auto &[name, rect] : layout) {
      const auto *w = help->findChild<QWidget *>(QString::fromLatin1(name));
      QVERIFY2(w != nullptr, name);
      QCOMPARE(w->geometry(), rect);
    }
    help->close();
    QTRY_VERIFY(help.isNull());
  }

  void aboutBoxOpensCentredAndClosesWithEnterOnly() {
    WithEditorOpen([](TForm_Timer2 *editor) {
      QPointer<TForm_Help> boxes[2];
      for (QPointer<TForm_Help> &box : boxes) {
        bool checked = false;
        ModalHelper about([&](QWidget *modal) {
          auto *help = qobject_cast<TForm_Help *>(modal);
          QVERIFY(help != nullptr);
          box = help;
          QCOMPARE(Form_Help, help);
          // A dialog of the editor, opened once the menu has gone.
          QCOMPARE(help->parentWidget(), editor);
          QVERIFY(help->isWindow());
          QCOMPARE(help->windowHandle()->transientParent(), editor->windowHandle());
          QCOMPARE(QApplication::activePopupWidget(), nullptr);
          QCOMPARE(help->windowTitle(), QStringLiteral("バージョン情報"));
          QCOMPARE(help->size(), QSize(306, 135));
          const QRect screen = help->screen()->availableGeometry();
          QVERIFY(qAbs(help->frameGeometry().center().x() - screen.center().x()) <= 2);
          QVERIFY(qAbs(help->frameGeometry().center().y() - screen.center().y()) <= 2);
          QCOMPARE(help->Label1->text(), QStringLiteral("Ｐｌａｎｄｒｅｌ Ver 1.02"));
          QCOMPARE(help->Label3->text(), QStringLiteral("１９９７／０８／１２"));
          QVERIFY(!help->Image1->pixmap().isNull());
          QTest::keyClick(help->BitBtn_OK, Qt::Key_Escape);
          QVERIFY(help->isVisible());
          QTest::keyClick(help->BitBtn_OK, Qt::Key_Return);
          checked = true;
        });
        // Chosen from the open menu, as a user does.
        editor->Index1->popup(editor->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(editor->Index1));
        editor->Index1->setActiveAction(editor->K1);
        QTest::keyClick(editor->Index1, Qt::Key_Return);
        QTRY_VERIFY(checked);
        QTRY_VERIFY(box.isNull());
        QCOMPARE(Form_Help, nullptr);
      }
      QVERIFY(editor->isVisible());
    });
  }

  // A line the clock cannot read fails the check every minute. Its box
  // opens, and while it stays open the minutes that fail again pile no
  // other box on it.
  void anUnreadableLineKeepsOneBoxOpenAsMinutesPass() {
    const QString def = dir_.filePath(QStringLiteral("SetKolvo.def"));
    const Bytes kept = ReadAll(def);
    WriteAll(def, Line("26/01/01", "26/12/31", "23:59", "毎日", "/bin/true") + "\r\n\r\n");
    Form_Timer1->LoadData();
    platform::DateTime now = kEditorNow;
    Form_Timer1->ReadClock = [&now] { return now; };
    BoxCounter boxes;
    int shownWhileOpen = 0;
    ModalHelper helper([&](QWidget *box) {
      for (int minute = 5; minute <= 8; ++minute) {
        now.minute = minute;
        // Failing here would leave the box open: the comparison comes after.
        if (!QTest::qWaitFor(
                [&] { return Form_Timer1->Panel_Time->Caption() == core::TimeText(now); }))
          break;
      }
      QTest::qWait(50);
      shownWhileOpen = Form_Timer1->Panel_Time->Caption() == "10:08:30" ? boxes.shown : -1;
      ModalHelper::Press(QStringLiteral("OK"))(box);
    });
    QVERIFY(helper.Wait());
    // The file mended and the real clock back before any other box comes.
    WriteAll(def, kept);
    Form_Timer1->LoadData();
    Form_Timer1->ReadClock = platform::LocalNow;
    QTest::qWait(50);
    QCOMPARE(shownWhileOpen, 1);
  }

  void idleFormsStayHidden() {
    QCOMPARE(Form1->windowTitle(), QStringLiteral("詳細情報設定"));
    QVERIFY(!Form1->CheckBox1->isChecked() && !Form1->CheckBox2->isChecked());
    QCOMPARE(Form_Files->windowTitle(), QStringLiteral("Form_Files"));
    QCOMPARE(Form_Files->OpenDialog1.DefaultExt, QStringLiteral("bat"));
    QVERIFY(!Form1->isVisible() && !Form_Files->isVisible());
  }

  void cleanupTestCase() { QDir::setCurrent(startDir_); }
};

int main(int argc, char **argv) {
  platform::ui::Application app(argc, argv);
  ClockTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_clock.moc"
