#include "gui/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "gui/HelpViewer.h"
#include "platform/Messages.h"
#include "platform/Text.h"

namespace quarnel {

namespace {

const QString kCaption = QStringLiteral("Quarnel");

}  // namespace

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, kCaption, QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox::critical(QApplication::activeWindow(), kCaption, QString::fromStdString(text));
}

Answer QtDialogs::Ask(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void QtDialogs::OpenHelp(const std::string& help_file, const std::string& keyword) {
  if (!help_) help_ = std::make_unique<HelpViewer>();
  if (!help_->Open(QString::fromStdString(help_file), QString::fromStdString(keyword)))
    ShowError(Concat({kMsgHelpFileMissing, help_file, kMsgHelpFileMissingEnd}));
}

}  // namespace quarnel
