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

  lines = new QPlainTextEdit(this);
  lines->setObjectName("Memo1");
  lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lines);

  saveDialog = new QFileDialog(this);
  saveDialog->setObjectName("SaveDialog1");
  saveDialog->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog->setNameFilters({"Text Files(*.txt)", "All Files(*.*)"});
  saveDialog->selectNameFilter("Text Files(*.txt)");
  saveDialog->setDefaultSuffix("txt");
  saveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  saveDialog->setOption(QFileDialog::ReadOnly, false);
  saveDialog->setSizeGripEnabled(true);

  ShowLines(c_text, n_text, ticks);
}

void ResultsWindow::ShowLines(const std::string& c_text, const std::string& n_text,
                              const ResultsTicks& ticks) {
  QFont font = lines->font();
  font.setPointSize(12);
  lines->setFont(font);
  // A text that is not an integer goes to the error report; the window still opens, empty.
  RunReportingErrors(dialogs_, [&] {
    QStringList text;
    for (const std::string& line : ResultsLinesFromText(c_text, n_text, ticks))
      text << QString::fromStdString(line);
    lines->setPlainText(text.join('\n'));
  });
}

bool ResultsWindow::AskToSave() {
  switch (dialogs_.Ask(kAskSaveResults)) {
    case Answer::Cancel:
      return false;
    case Answer::No:
      return true;
    case Answer::Yes:
      break;
  }
  const std::optional<std::string> path = chooser_(*saveDialog);
  if (!path) return false;
  const QByteArray bytes = lines->toPlainText().toLatin1();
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
  if (AskToSave())
    event->accept();
  else
    event->ignore();
}

}  // namespace quarnel
