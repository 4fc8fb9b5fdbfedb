#include "gui/ResultsWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "output/SafeFile.h"
#include "platform/ErrorReport.h"
#include "platform/Messages.h"

namespace quarnel {

namespace {

std::optional<std::string> RunDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

ResultsWindow::ResultsWindow(Dialogs& dialogs, const std::string& c_text, const std::string& n_text,
                             const ResultsTicks& ticks)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(dialogs),
      chooser_(&RunDialog) {
  setObjectName("SpecOut");
  setWindowTitle("Wiener number and Hosoya polynomial");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(533, 137);
  move(198, 194);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);

  SaveDialog1 = new QFileDialog(this);
  SaveDialog1->setObjectName("SaveDialog1");
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setNameFilters({"Text Files(*.txt)", "All Files(*.*)"});
  SaveDialog1->selectNameFilter("Text Files(*.txt)");
  SaveDialog1->setDefaultSuffix("txt");
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
  SaveDialog1->setOption(QFileDialog::ReadOnly, false);
  SaveDialog1->setSizeGripEnabled(true);

  FormCreate(c_text, n_text, ticks);
}

void ResultsWindow::FormCreate(const std::string& c_text, const std::string& n_text,
                               const ResultsTicks& ticks) {
  QFont font = Memo1->font();
  font.setPointSize(12);
  Memo1->setFont(font);
  // A text that is not an integer goes to the error report; the window still opens, empty.
  RunReportingErrors(dialogs_, [&] {
    QStringList text;
    for (const std::string& line : ResultsLinesFromText(c_text, n_text, ticks))
      text << QString::fromStdString(line);
    Memo1->setPlainText(text.join('\n'));
  });
}

bool ResultsWindow::FormCloseQuery() {
  switch (dialogs_.Ask(kAskSaveResults)) {
    case Answer::Cancel:
      return false;
    case Answer::No:
      return true;
    case Answer::Yes:
      break;
  }
  const std::optional<std::string> path = chooser_(*SaveDialog1);
  if (!path) return false;
  const QByteArray bytes = Memo1->toPlainText().toLatin1();
  // A file that cannot be written goes to the error report, and the window stays open.
  bool saved = false;
  RunReportingErrors(dialogs_, [&] {
    ReplaceFileContent(*path,
                       ResultsFileText(TextBoxLines(std::string_view(bytes.constData(), bytes.size()))));
    saved = true;
  });
  return saved;
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

}  // namespace quarnel
