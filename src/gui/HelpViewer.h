// The help window: shows a help document shipped inside the program, opened at the section whose anchor
// is the keyword. A help file name such as "Quarnel.hlp" names the document ":/help/Quarnel.html".
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace quarnel {

class HelpViewer : public QWidget {
 public:
  explicit HelpViewer(QWidget* parent = nullptr);

  // Shows the window at the keyword's section (at the top when the document has no such anchor). False,
  // and nothing shown, when the program holds no document for the help file.
  bool Open(const QString& help_file, const QString& keyword);

  QTextBrowser* Browser() const { return browser_; }

  // The resource path of the document for a help file name.
  static QString DocumentFor(const QString& help_file);

 private:
  QTextBrowser* browser_;
};

}  // namespace quarnel
