// The system's boxes over Qt Widgets: Qt's own file dialog and message box.
#include "platform/ui/Dialogs.h"

#include "platform/sys/error.h"
#include "platform/sys/filename.h"
#include "platform/ui/Application.h"
#include "platform/ui/Text.h"
#include "platform/ui/qt/Native.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace platform::ui {

namespace {

// A name between an entry and the file dialog crosses the system's spelling
// of it, by the same rule as the launcher's (filename.h); Qt's own form of a
// path is QFile's.
QString SystemPathShown(const Bytes &entryName) {
  return QFile::decodeName(QByteArray::fromStdString(Cp932ToSystemPath(entryName)));
}

std::optional<Bytes> EntryName(const QString &path) {
  if (!Entered(path.toStdU16String()))
    return std::nullopt; // holds what no CP932 name can, whatever the locale
  return SystemPathToCp932(QFile::encodeName(path).toStdString());
}

// A question with buttons labelled as given; returns the index of the one
// pressed, or escape when the box was closed otherwise.
int Ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
        const QList<std::pair<QString, QMessageBox::ButtonRole>> &buttons, int defaultButton,
        int escape) {
  QMessageBox box(icon, QString::fromStdString(Application::Instance().Title()), text,
                  QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QList<QPushButton *> made;
  for (const auto &[caption, role] : buttons)
    made.append(box.addButton(caption, role));
  box.setDefaultButton(made.at(defaultButton));
  box.setEscapeButton(made.at(escape));
  box.exec();
  const qsizetype index = made.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
  return index < 0 ? escape : static_cast<int>(index);
}
// One choice of the file dialog's filter box: the description is shown as it
// stands; the patterns, hidden, are what filters. "*.*" means every file,
// also one without a full stop in its name. A choice naming "*.exe" lists
// the programs: on this system those are the files the user may run, with
// or without an extension, as well as the files its patterns name.
struct FileChoice {
  QString description;
  QStringList patterns;
  bool programs = false;

  // The filter Qt's own folder model applies; a program choice lets every
  // file through and ProgramFilter below decides.
  QString NameFilter() const {
    const QString shown = programs ? QStringLiteral("*") : patterns.join(QLatin1Char(' '));
    return description + QStringLiteral(" (") + shown + QLatin1Char(')');
  }
};

// "desc|pattern|desc|pattern" -> the dialog's choices.
std::vector<FileChoice> FileChoices(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  std::vector<FileChoice> choices;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    FileChoice choice{parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)};
    for (QString &pattern : choice.patterns) {
      pattern = pattern.trimmed();
      if (pattern == QStringLiteral("*.*"))
        pattern = QStringLiteral("*");
      if (pattern.compare(QStringLiteral("*.exe"), Qt::CaseInsensitive) == 0)
        choice.programs = true;
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Hides, under a program choice, the files the user may not run and whose
// names its patterns do not match. Folders always show, to walk through.
class ProgramFilter : public QSortFilterProxyModel {
public:
  ProgramFilter(std::vector<FileChoice> choices, QComboBox *chosen, QObject *parent)
      : QSortFilterProxyModel(parent), choices_(std::move(choices)), chosen_(chosen) {}

  void Refilter() { invalidateFilter(); }

protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
    const int index = chosen_ ? chosen_->currentIndex() : -1;
    if (index < 0 || index >= static_cast<int>(choices_.size()) || !choices_[index].programs)
      return true;
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (files == nullptr)
      return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    return info.isDir() || info.isExecutable() ||
           QDir::match(choices_[index].patterns, info.fileName());
  }

private:
  std::vector<FileChoice> choices_;
  QPointer<QComboBox> chosen_;
};

// Qt's own file dialog (it works without a desktop and leaves the current
// directory alone), asking before it hands back a file that does not exist.
// A typed name that exists is taken as it stands; only a name that does not
// exist and has no extension gets the default one.
class OpenDialog : public QFileDialog {
public:
  OpenDialog(QWidget *parent, const QString &defaultSuffix)
      : QFileDialog(parent), defaultSuffix_(defaultSuffix) {}

  QString Chosen() const {
    const QStringList files = selectedFiles();
    if (files.isEmpty())
      return {};
    QString name = files.first();
    const QFileInfo info(name);
    if (!defaultSuffix_.isEmpty() && !info.exists() && !info.fileName().contains(QLatin1Char('.')))
      name += QLatin1Char('.') + defaultSuffix_;
    return name;
  }

  void accept() override {
    const QString chosen = Chosen();
    if (!chosen.isEmpty()) {
      const QFileInfo info(chosen);
      if (!info.exists()) {
        const QString text = QStringLiteral("%1\nこのファイルは存在しません。\n作成しますか?")
                                 .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        if (Ask(this, QMessageBox::Warning, text,
                {{QStringLiteral("はい"), QMessageBox::YesRole},
                 {QStringLiteral("いいえ"), QMessageBox::NoRole}},
                0, 1) != 0)
          return;
      }
    }
    QFileDialog::accept();
  }

private:
  QString defaultSuffix_;
};

// The size, type and date columns as wide as what they show, and the dialog
// wide enough for them beside a name of some thirty characters.
void FitColumns(QFileDialog &dialog) {
  auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
  if (view == nullptr)
    return;
  QHeaderView *header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  const QFontMetrics metrics = view->fontMetrics();
  const QString sample[] = {
      QStringLiteral("1023.99 KiB"), QStringLiteral("Executable File"),
      QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)};
  int wanted = metrics.horizontalAdvance(QLatin1Char('M')) * 30;
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    if (!header->isSectionHidden(column))
      wanted += std::max(header->sectionSizeHint(column),
                         metrics.horizontalAdvance(sample[std::min(column, 3) - 1]) +
                             4 * metrics.averageCharWidth());
  }
  wanted += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * view->frameWidth();
  dialog.layout()->activate();
  const int around = dialog.width() - view->width();
  dialog.resize(std::max(dialog.width(), around + wanted), dialog.height());
}

} // namespace

std::optional<Bytes> OpenFileDialog(Form &owner, std::string_view filter,
                                    std::string_view defaultExt, const Bytes &lastName) {
  OpenDialog dialog(WidgetOf(owner), ToQString(defaultExt));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  std::vector<FileChoice> choices = FileChoices(ToQString(filter));
  QStringList nameFilters;
  for (const FileChoice &choice : choices)
    nameFilters.append(choice.NameFilter());
  auto *programs = new ProgramFilter(
      std::move(choices), dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")), &dialog);
  dialog.setProxyModel(programs);
  QObject::connect(&dialog, &QFileDialog::filterSelected, programs, &ProgramFilter::Refilter);
  dialog.setNameFilters(nameFilters);
  FitColumns(dialog);
  if (!lastName.empty()) {
    const QFileInfo last(SystemPathShown(lastName));
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QString chosen = dialog.Chosen();
  if (chosen.isEmpty())
    return std::nullopt;
  const QString name = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
  const std::optional<Bytes> bytes = EntryName(name);
  if (!bytes)
    throw Error(UnrepresentableMessage(name.toStdU16String()));
  return bytes;
}

Answer AskYesNoCancel(Form &owner, std::string_view text) {
  const int pressed = Ask(WidgetOf(owner), QMessageBox::Question, ToQString(text),
                          {{QStringLiteral("はい"), QMessageBox::YesRole},
                           {QStringLiteral("いいえ"), QMessageBox::NoRole},
                           {QStringLiteral("キャンセル"), QMessageBox::RejectRole}},
                          0, 2);
  return pressed == 0 ? Answer::Yes : pressed == 1 ? Answer::No : Answer::Cancel;
}

void ShowWarning(Form &owner, std::string_view text) {
  Ask(WidgetOf(owner), QMessageBox::Warning, ToQString(text),
      {{QStringLiteral("OK"), QMessageBox::AcceptRole}}, 0, 0);
}

} // namespace platform::ui
