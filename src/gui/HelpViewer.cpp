/*
 * Shows built-in HTML pages in a text browser with Contents, Back and Close buttons. Open turns
 * the help file's name into a resource path, checks that it exists, points the browser at the
 * section and brings the window to the front; the browser keeps the history that Back walks.
 */
#include "gui/HelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/ScreenFit.h"
#include "platform/Dialogs.h"

namespace quarnel {

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName("HelpViewer");
  setWindowTitle("Quarnel Help");
  // Closing the main window ends the program even while the help is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  browser_->setObjectName("HelpText");
  browser_->setOpenExternalLinks(true);

  auto* contents = new QPushButton("&Contents", this);
  auto* back = new QPushButton("&Back", this);
  auto* close = new QPushButton("C&lose", this);
  back->setEnabled(false);
  connect(contents, &QPushButton::clicked, this, [this] {
    // Only the fragment of the page now shown changes, so Contents goes to the index of that
    // document, whichever one was opened.
    QUrl url = browser_->source();
    url.setFragment(kHelpIndex);
    browser_->setSource(url);
  });
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  // In the middle of the screen, as large as it holds up to this.
  FitToScreen(*this, QSize(720, 600));
}

QString HelpViewer::DocumentFor(const QString& help_file) {
  // The folder and the last extension are dropped: docs/a.b.hlp gives :/help/a.b.html.
  return QStringLiteral(":/help/") + QFileInfo(help_file).completeBaseName() + QStringLiteral(".html");
}

bool HelpViewer::Open(const QString& help_file, const QString& keyword) {
  const QString document = DocumentFor(help_file);
  // Checked before the browser is touched, so a failed call leaves the page and the window as they
  // were.
  if (!QFile::exists(document)) return false;
  // QFile takes the path with its leading colon, while a URL needs the scheme before it:
  // qrc:/help/a.b.html.
  QUrl url(QStringLiteral("qrc") + document);
  if (!keyword.isEmpty()) url.setFragment(keyword);
  browser_->setSource(url);
  // Where the user left it, still inside the screen.
  if (!isVisible()) FitToScreen(*this, size(), pos());
  show();
  raise();
  activateWindow();
  return true;
}

}  // namespace quarnel
