// The Qt pieces of the platform: the progress sink's painting, the help window and the message boxes.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "gui/HelpViewer.h"
#include "gui/QtDialogs.h"
#include "gui/QtProgressSink.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"

namespace quarnel::testing {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

// Every anchor name in a document.
QStringList Anchors(const QTextDocument& doc) {
  QStringList names;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) names << it.fragment().charFormat().anchorNames();
  return names;
}

// Runs `act` on the modal box once it is up (the box's exec() waits for it).
void WhenBoxShows(const std::function<void(QMessageBox&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    act(*box);
  });
}

}  // namespace

class PlatformQtTest : public QObject {
  Q_OBJECT

 private slots:
  void progressPaintsAtOnceAndOnlyOnChange() {
    QWidget window;
    auto* status = new QLabel("Idle ...", &window);
    status->setMinimumWidth(120);
    auto* gauge = new QProgressBar(&window);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(status);
    layout->addWidget(gauge);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    PaintCounter status_paints(status);
    PaintCounter gauge_paints(gauge);
    QtProgressSink sink(*status, *gauge);

    // No event loop runs in between: every paint counted here was done at once.
    ReportStart(sink);
    QCOMPARE(status->text(), QString("Working ..."));
    QCOMPARE(status_paints.count, 1);
    for (std::uint32_t s = 1; s <= 400; ++s) ReportStep(sink, s, 400);
    QCOMPARE(gauge->value(), 100);
    QCOMPARE(gauge_paints.count, 100);  // one paint per percent shown
    ReportStart(sink);
    sink.SetProgress(100);
    QCOMPARE(gauge_paints.count, 100);
    QCOMPARE(status_paints.count, 1);
    ReportEnd(sink);
    QCOMPARE(status->text(), QString("Idle ..."));
    QCOMPARE(gauge->value(), 0);
    QCOMPARE(gauge_paints.count, 101);
    QCOMPARE(status_paints.count, 2);
    // The pending updates were painted already.
    QApplication::processEvents();
    QCOMPARE(status_paints.count, 2);
  }

  void helpOpensTheShippedDocumentAtTheKeyword() {
    HelpViewer viewer;
    QVERIFY(viewer.Open("Quarnel.hlp", "index"));
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.Browser()->source(), QUrl("qrc:/help/Quarnel.html#index"));
    const QTextDocument& doc = *viewer.Browser()->document();
    QVERIFY(Anchors(doc).contains("index"));
    QVERIFY(!viewer.Open("Missing.hlp", "index"));
  }

  // The help names every product the batch writes, by its file name for c = 8, n = 20, one layer,
  // c div 4 = 2, n div 4 = 5 and two twisted faces.
  void helpListsEveryProduct() {
    HelpViewer viewer;
    QVERIFY(viewer.Open("Quarnel.hlp", "index"));
    const QString text = viewer.Browser()->document()->toPlainText();
    const char* const products[] = {
        "TU820.hin",        "H8201.hin",       "TUH820.hin",       "H8201c6.hin",      "H8201c8.hin",
        "H8201c7g2.hin",    "V8201.hin",       "TUV820.hin",       "V8201c6.hin",      "V8201c8.hin",
        "V8201c7g5.hin",    "RH8201.hin",      "R1H8201c6.hin",    "R4H8201c6.hin",    "R1H8201c8.hin",
        "R2H8201c8.hin",    "RV8201.hin",      "R1V8201c6.hin",    "R4V8201c6.hin",    "R1V8201c8.hin",
        "R2V8201c8.hin",    "TUTWHH2D820.hin", "TWH2S8201.hin",    "TWHH2S8201c6.hin", "TWH2D8201.hin",
        "TWHH2D8201c6.hin", "TUTWHV2D820.hin", "TWHV2S8201c6.hin", "TWHV2D8201c6.hin", "TWV2S8201.hin",
        "TWVH2S8201c6.hin", "TWV2D8201.hin",   "TWVH2D8201c6.hin", "TWVV2S8201c6.hin", "TWVV2D8201c6.hin",
    };
    for (const char* name : products) QVERIFY2(text.contains(name), name);
    const char* const messages[] = {"Must enter integer value !",
                                    "Value must be smaller than c div 4 !",
                                    "Value must be smaller than n div 4 !",
                                    "Value must be smaller or equal to 2 !",
                                    "Not enough memory !",
                                    "Do you want to save the results ?"};
    for (const char* m : messages) QVERIFY2(text.contains(m), m);
  }

  void messageBoxesShowTheTextAndAnswer() {
    QtDialogs dialogs;
    QString seen;
    WhenBoxShows([&](QMessageBox& box) {
      seen = box.text();
      QCOMPARE(box.buttons().size(), 1);
      box.button(QMessageBox::Ok)->click();
    });
    dialogs.ShowMessage("Must enter integer value !");
    QCOMPARE(seen, QString("Must enter integer value !"));

    WhenBoxShows([&](QMessageBox& box) {
      seen = box.text();
      QCOMPARE(box.icon(), QMessageBox::Critical);
      box.button(QMessageBox::Ok)->click();
    });
    dialogs.ShowError("Cannot write \"H241.hin\": Is a directory");
    QCOMPARE(seen, QString("Cannot write \"H241.hin\": Is a directory"));

    struct Case {
      std::function<void(QMessageBox&)> act;
      Answer answer;
    };
    const Case cases[] = {
        {[](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, Answer::Yes},
        {[](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, Answer::No},
        {[](QMessageBox& b) { b.button(QMessageBox::Cancel)->click(); }, Answer::Cancel},
        {[](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Answer::Cancel},
    };
    for (const Case& c : cases) {
      WhenBoxShows([&](QMessageBox& box) {
        seen = box.text();
        QCOMPARE(box.buttons().size(), 3);
        c.act(box);
      });
      QCOMPARE(dialogs.Ask("Do you want to save the results ?"), c.answer);
      QCOMPARE(seen, QString("Do you want to save the results ?"));
    }
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::PlatformQtTest)

#include "test_platform_qt.moc"
