// The schedule editor driven as a user drives it: clicks, keys, spin arrows.
#include "EditorFixture.h"
#include "ModalHelper.h"
#include "platform/ui/Application.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class EditorTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString defPath_;
  TForm_Timer2 *editor_ = nullptr;

  // Opens a fresh editor on the given file content (or on no file at all).
  void Open(const Bytes *content) {
    if (content != nullptr)
      WriteAll(defPath_, *content);
    else
      QFile::remove(defPath_);
    // Made as the clock makes it, so the application object owns it.
    editor_ = platform::ui::Application::Instance().CreateForm(Form_Timer2);
    editor_->Clock = Form_Timer1;
    // Some fixtures hold dates the tick cannot read; its error box would
    // come at the next minute, in the middle of some other test.
    editor_->Timer1->stop();
    editor_->PR_FName = defPath_.toStdString();
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_));
  }
  void Open(const Bytes &content) { Open(&content); }

  // Selects a row as the user does, with the mouse.
  void ClickRow(int row) {
    ListBox *list = editor_->ListBox_Timer;
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  std::vector<Bytes> Sorted(std::vector<Bytes> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  using ListBox = platform::ui::ListBox;

private slots:
  void init() {
    QVERIFY(dir_.isValid());
    defPath_ = dir_.filePath(QStringLiteral("SetKolvo.def"));
    DefFile = defPath_.toStdString();
  }

  void cleanup() {
    if (editor_ != nullptr) {
      editor_->hide();
      delete editor_;
    }
    editor_ = nullptr;
    QFile::setPermissions(defPath_, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(defPath_);
  }

  void opensWithSortedLinesAndResetFields() {
    const Bytes b = Line("26/12/20", "26/12/31", "09:30", "月曜", "/bin/b");
    const Bytes a = Line("26/01/01", "26/12/31", "23:59", "毎日", "/bin/a");
    Open(b + "\r\n" + a + "\r\n\r\n");
    ListBox *list = editor_->ListBox_Timer;
    QCOMPARE(list->Lines(), (std::vector<Bytes>{"", a, b}));
    QCOMPARE(list->ItemIndex(), -1);
    QCOMPARE(editor_->MaskEdit_From->Text(), Today());
    QCOMPARE(editor_->MaskEdit_To->Text(), Today());
    QCOMPARE(editor_->Edit_hh->Text(), Bytes("10"));
    QCOMPARE(editor_->Edit_mm->Text(), Bytes("04"));
    QCOMPARE(editor_->ScrollBar_hh->Position(), 23 - 10);
    QCOMPARE(editor_->ScrollBar_mm->Position(), 59 - 4);
    QCOMPARE(editor_->ComboBox_Week->ItemIndex(), 0);
    QCOMPARE(editor_->ComboBox_Week->Text(), Cp932("毎日"));
    QCOMPARE(editor_->Edit_Fname->Text(), Bytes());
    QCOMPARE(editor_->Loading, 0);
  }

  // What the user sees of an opened editor: the window's size, every
  // control at its place and in its font, each label as large as its text.
  // What is worked out only when the window is first shown must come out as
  // here.
  void openedEditorHasItsLayout() {
    Open(Bytes());
    const std::pair<const char *, QRect> layout[] = {
        {"MainMenu1", {0, 0, 723, 18}},       {"client", {0, 18, 723, 474}},
        {"Panel_Time", {19, 60, 191, 60}},    {"BitBtn_New", {400, 26, 75, 25}},
        {"BitBtn_NG", {640, 26, 75, 26}},     {"Panel_Disp1", {19, 35, 191, 25}},
        {"Label1", {502, 100, 12, 13}},       {"Label2", {575, 101, 12, 13}},
        {"ComboBox_Week", {605, 94, 68, 24}}, {"Label3", {244, 74, 48, 13}},
        {"Label4", {335, 98, 12, 13}},        {"MaskEdit_From", {252, 94, 76, 24}},
        {"MaskEdit_To", {358, 94, 74, 24}},   {"Label5", {598, 74, 48, 13}},
        {"Label6", {447, 75, 48, 13}},        {"Edit_hh", {453, 94, 33, 24}},
        {"ScrollBar_hh", {486, 94, 15, 24}},  {"Edit_mm", {522, 94, 33, 24}},
        {"ScrollBar_mm", {556, 94, 15, 24}},  {"BitBtn_Files", {640, 146, 75, 25}},
        {"BitBtn_Del", {480, 26, 75, 26}},    {"Label7", {22, 130, 84, 13}},
        {"Edit_Fname", {18, 146, 615, 24}},   {"Label8", {18, 178, 36, 13}},
        {"Label10", {96, 178, 24, 13}},       {"Label12", {168, 178, 24, 13}},
        {"Label11", {216, 178, 24, 13}},      {"Label9", {18, 194, 48, 13}},
        {"Label13", {168, 194, 24, 13}},      {"Label15", {216, 194, 24, 13}},
        {"Label14", {288, 194, 84, 13}},      {"ListBox_Timer", {16, 210, 689, 273}},
        {"BitBtn_Save", {560, 26, 75, 25}},
    };
    QCOMPARE(editor_->size(), QSize(723, 474 + 18));
    for (const auto &[name, rect] : layout) {
      const auto *w = editor_->findChild<QWidget *>(QString::fromLatin1(name));
      QVERIFY2(w != nullptr, name);
      QCOMPARE(QRect(w->mapTo(editor_, QPoint(0, 0)), w->size()), rect);
    }
    const QString gothic = QStringLiteral("ＭＳ Ｐゴシック"),
                  mincho = QStringLiteral("ＭＳ Ｐ明朝");
    const std::tuple<const char *, QString, int> fonts[] = {
        {"MainMenu1", gothic, 12},   {"Label7", gothic, 12},        {"Panel_Disp1", gothic, 12},
        {"Panel_Time", mincho, 48},  {"ComboBox_Week", gothic, 16}, {"MaskEdit_From", gothic, 16},
        {"MaskEdit_To", gothic, 16}, {"Edit_hh", gothic, 16},       {"Edit_mm", gothic, 16},
        {"Edit_Fname", mincho, 16},  {"ListBox_Timer", mincho, 16},
    };
    for (const auto &[name, family, size] : fonts) {
      const auto *w = editor_->findChild<QWidget *>(QString::fromLatin1(name));
      QVERIFY2(w != nullptr, name);
      QCOMPARE(w->font().family(), family);
      QCOMPARE(w->font().pixelSize(), size);
    }
  }

  void selectingFillsFieldsAndChangesNothing() {
    const Bytes a = Line("26/01/01", "26/06/30", "07:05", "金曜", "/opt/run me.sh");
    const Bytes b = Line("26/07/01", "26/12/31", "18:45", "日曜", "/bin/true");
    Open(a + "\r\n" + b + "\r\n");
    ClickRow(1);
    QCOMPARE(editor_->ListBox_Timer->ItemIndex(), 1);
    QCOMPARE(editor_->MaskEdit_From->Text(), Bytes("26/07/01"));
    QCOMPARE(editor_->MaskEdit_To->Text(), Bytes("26/12/31"));
    QCOMPARE(editor_->Edit_hh->Text(), Bytes("18"));
    QCOMPARE(editor_->Edit_mm->Text(), Bytes("45"));
    QCOMPARE(editor_->ScrollBar_hh->Position(), 5);
    QCOMPARE(editor_->ComboBox_Week->ItemIndex(), 7);
    QCOMPARE(editor_->Edit_Fname->Text(), Bytes("/bin/true"));
    // Moving on to the other line with the keyboard loses nothing either.
    QTest::keyClick(editor_->ListBox_Timer, Qt::Key_Up);
    QCOMPARE(editor_->ListBox_Timer->ItemIndex(), 0);
    QCOMPARE(editor_->Edit_Fname->Text(), Bytes("/opt/run me.sh"));
    QCOMPARE(editor_->ComboBox_Week->ItemIndex(), 5);
    QCOMPARE(editor_->ListBox_Timer->Lines(), (std::vector<Bytes>{a, b}));
  }

  void typingWithNoLineSelectedAddsExactlyOneLine() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    editor_->MaskEdit_From->setFocus();
    editor_->MaskEdit_From->setCursorPosition(0);
    QTest::keyClicks(editor_->MaskEdit_From, "01");
    ListBox *list = editor_->ListBox_Timer;
    QCOMPARE(list->Count(), 2);
    const Bytes added = list->Line(list->ItemIndex());
    QCOMPARE(added.substr(0, 8), "01" + Today().substr(2));
    QCOMPARE(editor_->MaskEdit_From->Text(), added.substr(0, 8));
  }

  void changedLineMovesToItsSortPlaceAndStaysSelected() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
    Open(a + "\r\n" + b + "\r\n");
    ClickRow(0);
    editor_->MaskEdit_From->setFocus();
    editor_->MaskEdit_From->setCursorPosition(3);
    QTest::keyClicks(editor_->MaskEdit_From, "09");
    ListBox *list = editor_->ListBox_Timer;
    const Bytes moved = Line("26/09/01", "26/12/31", "12:00", "毎日", "/bin/a");
    QCOMPARE(list->Lines(), (std::vector<Bytes>{b, moved}));
    QCOMPARE(list->ItemIndex(), 1);
  }

  void weekdayChoiceWritesTheItemsWord() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    ClickRow(0);
    platform::ui::ComboBox *box = editor_->ComboBox_Week;
    box->setCurrentIndex(2);
    emit box->activated(2);
    QCOMPARE(editor_->ListBox_Timer->Line(0),
             Line("26/01/01", "26/12/31", "12:00", "火曜", "/bin/a"));
    // Typing a text that is no word leaves the chosen word in the line.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "xx");
    QCOMPARE(editor_->ListBox_Timer->Line(0),
             Line("26/01/01", "26/12/31", "12:00", "火曜", "/bin/a"));
  }

  void spinBarsMoveTheTimeAndStopAtTheirEnds_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("hour");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("expected");
    const int up = QAbstractSlider::SliderSingleStepSub;
    const int down = QAbstractSlider::SliderSingleStepAdd;
    QTest::newRow("hour up") << "10:30" << true << up << "11:30";
    QTest::newRow("hour down") << "10:30" << true << down << "09:30";
    QTest::newRow("minute up") << "10:30" << false << up << "10:31";
    QTest::newRow("hour up at 23") << "23:30" << true << up << "23:30";
    QTest::newRow("hour down at 00") << "00:30" << true << down << "00:30";
    QTest::newRow("minute up at 59") << "10:59" << false << up << "10:59";
    QTest::newRow("minute down at 00") << "10:00" << false << down << "10:00";
  }

  void spinBarsMoveTheTimeAndStopAtTheirEnds() {
    QFETCH(QString, time);
    QFETCH(bool, hour);
    QFETCH(int, action);
    QFETCH(QString, expected);
    const Bytes line = Line("26/01/01", "26/12/31", time.toStdString(), "毎日", "/bin/a");
    Open(line + "\r\n");
    ClickRow(0);
    QScrollBar *bar = hour ? editor_->ScrollBar_hh : editor_->ScrollBar_mm;
    bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    QCOMPARE(editor_->ListBox_Timer->Count(), 1);
    QCOMPARE(editor_->ListBox_Timer->Line(0),
             Line("26/01/01", "26/12/31", expected.toStdString(), "毎日", "/bin/a"));
    QCOMPARE(editor_->ListBox_Timer->ItemIndex(), 0);
  }

  void hourBytesOutOfRangeShowAsTheBarsEnd() {
    const Bytes odd = Line("26/01/01", "26/12/31", "99:05", "毎日", "/bin/a");
    Open(odd + "\r\n");
    ClickRow(0);
    // The bar stood at the clock's hour (10); 99 moves it to its top, shown as 23.
    QCOMPARE(editor_->Edit_hh->Text(), Bytes("23"));
    QCOMPARE(editor_->ScrollBar_hh->Position(), 0);
    // The line itself keeps its bytes until a field change recomposes it.
    QCOMPARE(editor_->ListBox_Timer->Line(0), odd);
  }

  void unreadableTimeBytesShowTheConversionError() {
    const Bytes odd = Line("26/01/01", "26/12/31", "ab:05", "毎日", "/bin/a");
    Open(odd + "\r\n");
    ModalHelper box([](QWidget *w) {
      auto *mb = qobject_cast<QMessageBox *>(w);
      QVERIFY(mb != nullptr);
      QCOMPARE(mb->text(), QStringLiteral("'ab' は整数ではありません."));
      mb->close();
    });
    ClickRow(0);
    QVERIFY(box.Wait());
    // The filling went on past the failing field.
    QCOMPARE(editor_->Edit_hh->Text(), Bytes("ab"));
    QCOMPARE(editor_->Edit_Fname->Text(), Bytes("/bin/a"));
    QCOMPARE(editor_->Loading, 0);
  }

  void saveWritesListOrderWithCrLfAndResets() {
    const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "");
    Open(b + "\n" + a + "\r");
    ClickRow(0);
    QTest::mouseClick(editor_->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(ReadAll(defPath_), a + "\r\n" + b + "\r\n");
    QCOMPARE(editor_->ListBox_Timer->ItemIndex(), -1);
    QCOMPARE(editor_->Edit_Fname->Text(), Bytes());
    QCOMPARE(editor_->MaskEdit_From->Text(), Today());
    // The clock's table follows the file.
    QCOMPARE(Form_Timer1->Schedule.Table.NextIndex, 3);
  }

  void saveKeepsUntouchedBytesAndLongLines() {
    const Bytes odd = std::string("\x81\xff\x1a junk", 8);
    const Bytes longLine = Line("26/01/01", "26/12/31", "12:00", "毎日", std::string(5000, 'x'));
    Open(odd + "\r\n" + longLine + "\r\n");
    QTest::mouseClick(editor_->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(ReadAll(defPath_), longLine + "\r\n" + odd + "\r\n");
  }

  void saveKeepsLinesWithNulBytesAndThoseAfterThem() {
    const Bytes withNul =
        Line("26/01/01", "26/12/31", "12:00", "毎日", std::string("/bin/a\0b", 8));
    const Bytes nulOnly = std::string(1, '\0');
    const Bytes later = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/c");
    Open(withNul + "\r\n" + nulOnly + "\r\n" + later + "\r\n");
    QCOMPARE(editor_->ListBox_Timer->Count(), 3);
    ClickRow(1); // selecting the line changes nothing of it
    QCOMPARE(editor_->Edit_Fname->Text(), std::string("/bin/a\0b", 8));
    QTest::mouseClick(editor_->BitBtn_Save, Qt::LeftButton);
    QCOMPARE(ReadAll(defPath_), nulOnly + "\r\n" + withNul + "\r\n" + later + "\r\n");
  }

  void addWithNoChangesSavesThenAddsTodaysLine() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\n");
    QTest::mouseClick(editor_->BitBtn_New, Qt::LeftButton);
    QCOMPARE(ReadAll(defPath_), a + "\r\n");
    ListBox *list = editor_->ListBox_Timer;
    QCOMPARE(list->Count(), 2);
    const Bytes added = list->Line(list->ItemIndex());
    QCOMPARE(added.substr(0, 20), Today() + "  " + Today() + "  ");
    QCOMPARE(added.substr(25), "  " + Cp932("毎日") + "        ");
  }

  void deleteRemovesTheSelectedLineOrJustSaves() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
    Open(a + "\r\n" + b);
    QTest::mouseClick(editor_->BitBtn_Del, Qt::LeftButton);
    QCOMPARE(ReadAll(defPath_), a + "\r\n" + b + "\r\n");
    ClickRow(0);
    QTest::mouseClick(editor_->BitBtn_Del, Qt::LeftButton);
    QCOMPARE(ReadAll(defPath_), b + "\r\n");
    QCOMPARE(editor_->ListBox_Timer->Lines(), (std::vector<Bytes>{b}));
  }

  void saveThatCannotCreateTheFileKeepsEverything() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    ClickRow(0);
    QTest::keyClicks(editor_->Edit_Fname, "x");
    // A folder that does not exist stands for a file that cannot be made.
    const QString missing = dir_.filePath(QStringLiteral("gone/SetKolvo.def"));
    editor_->PR_FName = missing.toStdString();
    ModalHelper box([&](QWidget *w) {
      auto *mb = qobject_cast<QMessageBox *>(w);
      QVERIFY(mb != nullptr);
      QCOMPARE(mb->text(), QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(missing));
      mb->close();
    });
    QTest::mouseClick(editor_->BitBtn_New, Qt::LeftButton);
    QVERIFY(box.Answered());
    // No line was added and the edit is still there.
    QCOMPARE(editor_->ListBox_Timer->Lines(),
             (std::vector<Bytes>{Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ax")}));
    QCOMPARE(ReadAll(defPath_), a + "\r\n");
  }

  void saveOnAReadOnlyFileRefusesAndKeepsIt() {
    if (geteuid() == 0)
      QSKIP("root may write any file");
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    QFile::setPermissions(defPath_, QFile::ReadOwner);
    ModalHelper box(ModalHelper::Press(QStringLiteral("OK")));
    QTest::mouseClick(editor_->BitBtn_Del, Qt::LeftButton);
    QVERIFY(box.Answered());
    QCOMPARE(ReadAll(defPath_), a + "\r\n");
  }

  void saveOnAFullDiskKeepsTheOldFile() {
    if (geteuid() != 0)
      QSKIP("mounting a small file system needs root");
    QTemporaryDir mnt;
    if (mount("plandrel-test", mnt.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
      QSKIP("no tmpfs mount here");
    const QString path = mnt.filePath(QStringLiteral("SetKolvo.def"));
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    WriteAll(path, a + "\r\n");
    defPath_ = path;
    // Made as the clock makes it, so the application object owns it.
    editor_ = platform::ui::Application::Instance().CreateForm(Form_Timer2);
    editor_->Clock = Form_Timer1;
    editor_->Timer1->stop();
    editor_->PR_FName = path.toStdString();
    editor_->show();
    // Far more lines than the small disk can hold.
    for (int i = 0; i < 40; ++i)
      editor_->ListBox_Timer->Add(
          Line("26/01/01", "26/12/31", "12:00", "毎日", std::string(4000, 'a' + i % 26)));
    ModalHelper box([](QWidget *w) {
      auto *mb = qobject_cast<QMessageBox *>(w);
      QVERIFY(mb != nullptr);
      QCOMPARE(mb->text(), QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ."));
      mb->close();
    });
    QTest::mouseClick(editor_->BitBtn_Save, Qt::LeftButton);
    QVERIFY(box.Answered());
    QCOMPARE(ReadAll(path), a + "\r\n");
    QCOMPARE(QDir(mnt.path()).entryList(QDir::Files), QStringList{QStringLiteral("SetKolvo.def")});
    editor_->hide();
    delete editor_;
    editor_ = nullptr;
    umount(mnt.path().toLocal8Bit().constData());
  }

  void openingWithoutAFileShowsTheOpenError() {
    ModalHelper box([&](QWidget *w) {
      auto *mb = qobject_cast<QMessageBox *>(w);
      QVERIFY(mb != nullptr);
      QCOMPARE(mb->text(), QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(defPath_));
      mb->close();
    });
    Open(nullptr);
    QVERIFY(box.Wait());
    QCOMPARE(editor_->ListBox_Timer->Count(), 0);
    QCOMPARE(editor_->Loading, 0);
  }

  void fileOthersCouldHaveWrittenIsNeitherShownNorSaved() {
    // Its lines would run as this user; a save through another user's link
    // would overwrite whatever file of the user's it points at.
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a") + "\r\n";
    const QString secret = dir_.filePath(QStringLiteral("secret.def"));
    struct Case {
      const char *name;
      std::function<void()> plant;
      QString kept; // the file a save would have written
    };
    std::vector<Case> cases = {{"anyone may write it",
                                [&] {
                                  WriteAll(defPath_, a);
                                  chmod(defPath_.toLocal8Bit().constData(), 0666);
                                },
                                defPath_}};
    if (geteuid() == 0) // another user's link needs root to make
      cases.push_back({"another user's link to the user's own file",
                       [&] {
                         WriteAll(secret, a);
                         QVERIFY(symlink(secret.toLocal8Bit().constData(),
                                         defPath_.toLocal8Bit().constData()) == 0);
                         QVERIFY(lchown(defPath_.toLocal8Bit().constData(), 65534, 65534) == 0);
                       },
                       secret});
    for (const Case &c : cases) {
      c.plant();
      ModalHelper openBox([&](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        QVERIFY(mb != nullptr);
        QCOMPARE(mb->text(), QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(defPath_));
        mb->close();
      });
      editor_ = platform::ui::Application::Instance().CreateForm(Form_Timer2);
      editor_->Clock = Form_Timer1;
      editor_->Timer1->stop();
      editor_->PR_FName = defPath_.toStdString();
      editor_->show();
      QVERIFY2(openBox.Wait(), c.name);
      QCOMPARE(editor_->ListBox_Timer->Count(), 0);

      ModalHelper saveBox([&](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        QVERIFY(mb != nullptr);
        QCOMPARE(mb->text(), QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(defPath_));
        mb->close();
      });
      QTest::mouseClick(editor_->BitBtn_Save, Qt::LeftButton);
      QVERIFY2(saveBox.Answered(), c.name);
      QCOMPARE(ReadAll(c.kept), a);
      cleanup();
    }
  }

  void fileTooLargeForTheListShowsWhyAndReadsNothing() {
    // A definition file of 64 MiB and one byte (sparse: it takes no disk).
    WriteAll(defPath_, Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a") + "\r\n");
    QVERIFY(truncate(defPath_.toLocal8Bit().constData(), (off_t{64} << 20) + 1) == 0);
    ModalHelper box([&](QWidget *w) {
      auto *mb = qobject_cast<QMessageBox *>(w);
      QVERIFY(mb != nullptr);
      QCOMPARE(mb->text(),
               QStringLiteral("ﾌｧｲﾙ %1 は大きすぎて開けません (64 MB まで).").arg(defPath_));
      mb->close();
    });
    editor_ = new TForm_Timer2();
    editor_->Clock = Form_Timer1;
    Form_Timer2 = editor_;
    editor_->Timer1->stop();
    editor_->PR_FName = defPath_.toStdString();
    editor_->show();
    QVERIFY(box.Wait());
    QCOMPARE(editor_->ListBox_Timer->Count(), 0);
    QCOMPARE(editor_->Loading, 0);
  }

  void openedEditorShowsTheFocusAndKeepsTheTabOrder() {
    Open(Bytes());
    QVERIFY(QTest::qWaitForWindowActive(editor_));
    // The focus starts on the designed first control, and shows there before
    // any key has been pressed: Space would add a line.
    QTRY_VERIFY(editor_->BitBtn_New->hasFocus());
    const QImage focused = editor_->BitBtn_New->grab().toImage();
    editor_->ListBox_Timer->setFocus();
    QTRY_VERIFY(editor_->ListBox_Timer->hasFocus());
    QVERIFY(editor_->BitBtn_New->grab().toImage() != focused);
    editor_->BitBtn_New->setFocus();
    QTRY_VERIFY(editor_->BitBtn_New->hasFocus());

    const QWidget *const order[] = {
        editor_->BitBtn_NG,    editor_->ComboBox_Week, editor_->MaskEdit_From, editor_->MaskEdit_To,
        editor_->ScrollBar_hh, editor_->ScrollBar_mm,  editor_->BitBtn_Files,  editor_->BitBtn_Del,
        editor_->Edit_Fname,   editor_->ListBox_Timer, editor_->BitBtn_Save,   editor_->BitBtn_New,
    };
    for (const QWidget *next : order) {
      QTest::keyClick(editor_->windowHandle(), Qt::Key_Tab);
      QVERIFY2(next->hasFocus(), qPrintable(next->objectName()));
    }
  }

  void returnOrEnterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }

  void returnOrEnterPressesTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    const Bytes b = Line("26/05/01", "26/12/31", "12:00", "毎日", "/bin/b");
    Open(a + "\r\n" + b + "\r\n");
    QVERIFY(QTest::qWaitForWindowActive(editor_));
    ClickRow(0);
    QTest::keyClicks(editor_->Edit_Fname, "x");
    editor_->BitBtn_Save->setFocus();
    QTRY_VERIFY(editor_->BitBtn_Save->hasFocus());
    QTest::keyClick(editor_->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const Bytes ax = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ax");
    QCOMPARE(ReadAll(defPath_), ax + "\r\n" + b + "\r\n");

    ClickRow(1);
    editor_->BitBtn_Del->setFocus();
    QTRY_VERIFY(editor_->BitBtn_Del->hasFocus());
    QTest::keyClick(editor_->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ReadAll(defPath_), ax + "\r\n");
  }

  void saveTellsOfTheLinesTheClockWillNotRead_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("from");   // of the lines already in the file
    QTest::addColumn<QString>("action"); // add: type a new line; delete: the first
    QTest::addColumn<QString>("told");   // what the box says; empty: no box
    QTest::newRow("100 lines") << 100 << "26/01/01"
                               << ""
                               << "";
    QTest::newRow("99 and one added") << 99 << "26/01/01"
                                      << "add"
                                      << "";
    // The new line is today's, so it sorts after these and becomes line 101.
    QTest::newRow("one added last")
        << 100 << "26/01/01"
        << "add"
        << "次の 1 行 (101 行目) は読まれず、起動しません:\n101: 26/12/16  26/12/16  10:04  "
           "毎日        /bin/new";
    // ...and before these: an entry that was read becomes line 101.
    QTest::newRow("one added first pushes an old one out")
        << 100 << "27/01/01"
        << "add"
        << "次の 1 行 (101 行目) は読まれず、起動しません:\n101: 27/01/01  26/12/31  01:40  "
           "毎日        /bin/p100";
    QTest::newRow("many, one deleted")
        << 104 << "26/01/01"
        << "delete"
        << "次の 3 行 (101～103 行目) は読まれず、起動しません:\n101: 26/01/01  26/12/31  01:42  "
           "毎日        /bin/p102\n102: ";
  }

  void saveTellsOfTheLinesTheClockWillNotRead() {
    QFETCH(int, lines);
    QFETCH(QString, from);
    QFETCH(QString, action);
    QFETCH(QString, told);
    Bytes file;
    std::vector<Bytes> written;
    for (int k = 1; k <= lines; ++k) {
      const Bytes time = platform::Format2(k / 60) + ":" + platform::Format2(k % 60);
      written.push_back(
          Line(from.toStdString(), "26/12/31", time, "毎日", "/bin/p" + std::to_string(k)));
      file += written.back() + "\r\n";
    }
    Open(file);
    if (action == QLatin1String("add")) {
      QTest::keyClicks(editor_->Edit_Fname, "/bin/new");
      written = Sorted(editor_->ListBox_Timer->Lines());
    } else if (action == QLatin1String("delete")) {
      ClickRow(0);
      written.erase(written.begin());
    }
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    // One box for the whole save, never one for each line: any box after
    // the first (or any box at all, where none is due) is counted.
    std::unique_ptr<NoModalGuard> more;
    std::unique_ptr<ModalHelper> box;
    if (told.isEmpty())
      more = std::make_unique<NoModalGuard>();
    else
      box = std::make_unique<ModalHelper>([&](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        QVERIFY(mb != nullptr);
        text = mb->text();
        icon = mb->icon();
        caption = mb->windowTitle();
        ModalHelper::Press(QStringLiteral("OK"))(w);
        more = std::make_unique<NoModalGuard>();
      });
    QTest::mouseClick(action == QLatin1String("delete") ? editor_->BitBtn_Del
                                                        : editor_->BitBtn_Save,
                      Qt::LeftButton);
    // Saved as designed, whatever the box says.
    Bytes expected;
    for (const Bytes &line : written)
      expected += line + "\r\n";
    QCOMPARE(ReadAll(defPath_), expected);
    if (box) {
      QVERIFY(box->Answered());
      QVERIFY2(
          text.startsWith(
              QStringLiteral("保存しました。ただし時計が読むのは最初の 100 行だけです。") + told),
          qPrintable(text));
      QCOMPARE(icon, QMessageBox::Warning);
      QCOMPARE(caption, platform::ui::Application::Instance().Title());
    }
    QVERIFY(more != nullptr);
    QCOMPARE(more->Count(), 0);
  }

  void closingWithUnsavedChangesAsks_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << "はい" << true << true;
    QTest::newRow("no") << "いいえ" << true << false;
    QTest::newRow("cancel") << "キャンセル" << false << false;
  }

  void closingWithUnsavedChangesAsks() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    ClickRow(0);
    QTest::keyClicks(editor_->Edit_Fname, "b");
    QPointer<TForm_Timer2> editor = editor_;
    ModalHelper box([&](QWidget *w) {
      auto *mb = qobject_cast<QMessageBox *>(w);
      QVERIFY(mb != nullptr);
      QCOMPARE(mb->text(), QStringLiteral("変更を保存しますか?"));
      ModalHelper::Press(answer)(w);
    });
    QTest::mouseClick(editor_->BitBtn_NG, Qt::LeftButton);
    QVERIFY(box.Answered());
    QCOMPARE(ReadAll(defPath_),
             saved ? Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ab") + "\r\n"
                   : a + "\r\n");
    if (closed) {
      QTRY_VERIFY(editor.isNull()); // released once closed
      QCOMPARE(Form_Timer2, nullptr);
      editor_ = nullptr;
    } else {
      QVERIFY(editor_->isVisible());
    }
  }

  void sessionEndAsksAboutUnsavedChanges_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<QString>("answer"); // empty: no question comes
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << true << true << "はい" << true << true;
    QTest::newRow("no") << true << true << "いいえ" << true << false;
    QTest::newRow("cancel keeps the session") << true << true << "キャンセル" << false << false;
    QTest::newRow("nothing unsaved") << false << true << "" << true << false;
    QTest::newRow("nobody may be asked") << true << false << "" << true << false;
  }

  void sessionEndAsksAboutUnsavedChanges() {
    QFETCH(bool, edited);
    QFETCH(bool, mayAsk);
    QFETCH(QString, answer);
    QFETCH(bool, allowed);
    QFETCH(bool, saved);
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    if (edited) {
      ClickRow(0);
      QTest::keyClicks(editor_->Edit_Fname, "b");
    }
    std::unique_ptr<ModalHelper> box;
    std::unique_ptr<NoModalGuard> none;
    if (answer.isEmpty()) {
      none = std::make_unique<NoModalGuard>();
    } else {
      box = std::make_unique<ModalHelper>([&](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        QVERIFY(mb != nullptr);
        QCOMPARE(mb->text(), QStringLiteral("変更を保存しますか?"));
        ModalHelper::Press(answer)(w);
      });
    }
    QCOMPARE(platform::ui::Application::Instance().SessionEnding(mayAsk), allowed);
    if (box)
      QVERIFY(box->Answered());
    if (none)
      QCOMPARE(none->Count(), 0);
    QCOMPARE(ReadAll(defPath_),
             saved ? Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/ab") + "\r\n"
                   : a + "\r\n");
    // The editor stays open either way; the session closes it, if it ends.
    QVERIFY(editor_->isVisible());
    if (edited && !saved)
      QCOMPARE(editor_->Edit_Fname->Text(), Bytes("/bin/ab"));
  }

  void closingWithNothingUnsavedReloadsTheClock() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    Form_Timer1->Schedule.Table.NextIndex = 1;
    QPointer<TForm_Timer2> editor = editor_;
    NoModalGuard none;
    editor_->close();
    QTRY_VERIFY(editor.isNull());
    editor_ = nullptr;
    QCOMPARE(none.Count(), 0);
    QCOMPARE(Form_Timer1->Schedule.Table.NextIndex, 2);
  }

  void browseSetsTheChosenNameAndKeepsTheDirectory() {
    const Bytes a = Line("26/01/01", "26/12/31", "12:00", "毎日", "/bin/a");
    Open(a + "\r\n");
    ClickRow(0);
    const QString program = dir_.filePath(QStringLiteral("job.sh"));
    WriteAll(program, "#!/bin/sh\n");
    const QString before = QDir::currentPath();
    ModalHelper dialog([&](QWidget *w) {
      auto *fd = qobject_cast<QFileDialog *>(w);
      QVERIFY(fd != nullptr);
      fd->setDirectory(dir_.path());
      fd->selectFile(program);
      QMetaObject::invokeMethod(fd, "accept");
    });
    QTest::mouseClick(editor_->BitBtn_Files, Qt::LeftButton);
    QVERIFY(dialog.Answered());
    QCOMPARE(editor_->Edit_Fname->Text(), program.toStdString());
    QCOMPARE(editor_->ListBox_Timer->Line(0),
             Line("26/01/01", "26/12/31", "12:00", "毎日", program.toStdString()));
    QCOMPARE(QDir::currentPath(), before);
  }
};

int main(int argc, char **argv) {
  platform::ui::Application app(argc, argv);
  app.CreateForm(Form_Timer1);
  Form_Timer1->Timer1->stop(); // see EditorTest::Open
  Form_Timer1->ReadClock = [] { return kEditorNow; };
  EditorTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_editor.moc"
