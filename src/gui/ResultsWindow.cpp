#include "gui/ResultsWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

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
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      chooser_(&RunDialog) {
  setObjectName("SpecOut");
  setWindowTitle(QStringLiteral("Results \u2014 c = %1, n = %2")
                     .arg(QString::fromStdString(c_text), QString::fromStdString(n_text)));
  setAttribute(Qt::WA_DeleteOnClose);
  move(kFirstPosition);

  lines = new QPlainTextEdit(this);
  lines->setObjectName("Memo1");
  lines->setLineWrapMode(QPlainTextEdit::NoWrap);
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
  FitLines();
}

void ResultsWindow::FitLines() {
  // Every line in view, as long as the screen has room; the user may make the window larger or smaller.
  const QFontMetrics metrics(lines->font());
  const QTextDocument& doc = *lines->document();
  int width = 0;
  int height = 0;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    width = std::max(width, metrics.horizontalAdvance(block.text()));
    height += metrics.lineSpacing();
  }
  const int margins = 2 * (static_cast<int>(doc.documentMargin()) + lines->frameWidth());
  // Room for the cursor after the longest line and a little air under the last.
  QSize wanted(width + margins + 2 * metrics.averageCharWidth(),
               height + margins + metrics.lineSpacing() / 2);
  wanted = wanted.expandedTo(kSmallest);
  if (const QScreen* screen = this->screen()) {
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    // Lines wider than the screen scroll sideways: the scroll bar takes its height under the last line.
    if (wanted.width() > room.width()) wanted.rheight() += lines->horizontalScrollBar()->sizeHint().height();
    if (wanted.height() > room.height()) wanted.rwidth() += lines->verticalScrollBar()->sizeHint().width();
    wanted = wanted.boundedTo(room);
  }
  resize(wanted);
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
