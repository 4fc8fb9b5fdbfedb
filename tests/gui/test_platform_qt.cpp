// The Qt pieces of the platform: the progress sink's painting, the gauge, the help window and the message
// boxes.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "gui/Gauge.h"
#include "gui/HelpViewer.h"
#include "gui/QtDialogs.h"
#include "gui/QtProgressSink.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"

namespace quarnel::testing {
namespace {

// The gauge's paints, each with the value it showed and the time of the sink's clock.
class GaugePaints : public QObject {
 public:
  GaugePaints(QProgressBar* gauge, const std::int64_t& now) : gauge_(gauge), now_(now) {
    gauge->installEventFilter(this);
  }
  struct Paint {
    int value;
    std::int64_t at;
  };
  std::vector<Paint> paints;
  // The value on the screen: the one the last paint showed.
  int Shown() const { return paints.empty() ? -1 : paints.back().value; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) paints.push_back({gauge_->value(), now_});
    return false;
  }

 private:
  QProgressBar* gauge_;
  const std::int64_t& now_;
};

// A status line over a gauge, shown, as the main window has them.
struct ProgressWindow {
  ProgressWindow() {
    status->setMinimumWidth(120);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(status);
    layout->addWidget(gauge);
    window.show();
  }
  QWidget window;
  QLabel* status = new QLabel("Idle ...", &window);
  QProgressBar* gauge = new QProgressBar(&window);
};

// What a widget shows, in one pixel format whatever the widget paints on.
QImage Picture(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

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
  // The sink sets the widgets at every report but paints the gauge at most once a frame of its clock, and
  // at once when the gauge reaches 100 or 0 or the status changes; every paint shows the value last given.
  // No event loop runs in between: every paint counted here was done at once.
  void progressPaintsOncePerFrameAndAtTheEnds() {
    ProgressWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QApplication::processEvents();
    std::int64_t now = 1000;
    PaintCounter status_paints(w.status);
    GaugePaints gauge(w.gauge, now);
    QtProgressSink sink(*w.status, *w.gauge, [&] { return now; });

    ReportStart(sink);
    QCOMPARE(w.status->text(), QString("Working ..."));
    QCOMPARE(status_paints.count, 1);
    QVERIFY(gauge.paints.empty());  // the gauge shows its value already

    // An outer loop of 400 steps, one millisecond each.
    // The new status was a redraw of the screen.
    const std::int64_t start = now;
    std::int64_t last_paint = start;
    for (std::uint32_t s = 1; s <= 400; ++s) {
      ++now;
      const int before = w.gauge->value();
      ReportStep(sink, s, 400);
      QCOMPARE(w.gauge->value(), Percent(s, 400));
      if (!gauge.paints.empty() && gauge.paints.back().at == now) {
        // Painted now: no sooner than a frame after the paint before, unless the loop has reached its end.
        QVERIFY2(now - last_paint >= QtProgressSink::kFrameMs || w.gauge->value() == 100,
                 qPrintable(QString("step %1").arg(s)));
        last_paint = now;
      }
      // A new value waits for its frame, never longer.
      if (w.gauge->value() != before)
        QVERIFY2(gauge.Shown() == w.gauge->value() || now - last_paint < QtProgressSink::kFrameMs,
                 qPrintable(QString("step %1").arg(s)));
    }
    QCOMPARE(gauge.Shown(), 100);
    const std::int64_t frames = (now - start) / QtProgressSink::kFrameMs;
    QVERIFY2(static_cast<std::int64_t>(gauge.paints.size()) <= frames + 2,
             qPrintable(QString::number(gauge.paints.size())));
    QVERIFY(gauge.paints.size() >= 2);

    // Repeated reports of the shown value and the shown status paint nothing.
    const std::size_t painted = gauge.paints.size();
    ReportStart(sink);
    sink.SetProgress(100);
    sink.Repaint();
    QCOMPARE(gauge.paints.size(), painted);
    QCOMPARE(status_paints.count, 1);

    // An inner loop that runs to 100 fifty times within one frame: the screen already shows 100 whenever
    // the gauge gets back there.
    ++now;
    for (std::uint32_t row = 0; row < 50; ++row)
      for (std::uint32_t i = 1; i <= 180; ++i) ReportStep(sink, i, 180);
    QCOMPARE(w.gauge->value(), 100);
    QCOMPARE(gauge.paints.size(), painted);
    QCOMPARE(gauge.Shown(), 100);

    // A new status brings the gauge up to date with it.
    sink.SetProgress(40);
    QCOMPARE(gauge.Shown(), 100);  // within the frame
    sink.SetStatus("Writing ...");
    QCOMPARE(status_paints.count, 2);
    QCOMPARE(gauge.Shown(), 40);

    // The end of a step: idle and back at 0, both on the screen at once.
    ReportEnd(sink);
    QCOMPARE(w.status->text(), QString("Idle ..."));
    QCOMPARE(status_paints.count, 3);
    QCOMPARE(w.gauge->value(), 0);
    QCOMPARE(gauge.Shown(), 0);
    // Nothing was left for the event loop to paint.
    const std::size_t at_end = gauge.paints.size();
    QApplication::processEvents();
    QCOMPARE(gauge.paints.size(), at_end);
    QCOMPARE(status_paints.count, 3);
  }

  // A value that waits for its frame while the reports stop is painted by the window's closing flush, and
  // the gauge paints itself again afterwards.
  void flushShowsAWaitingValue() {
    ProgressWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QApplication::processEvents();
    std::int64_t now = 0;
    GaugePaints gauge(w.gauge, now);
    QtProgressSink sink(*w.status, *w.gauge, [&] { return now; });
    sink.SetProgress(10);  // the first change: at once
    QCOMPARE(gauge.Shown(), 10);
    sink.SetProgress(20);
    QCOMPARE(gauge.Shown(), 10);
    // Repaint looks at the clock now and then only; a frame later it paints the waiting value.
    now += QtProgressSink::kFrameMs;
    for (int i = 0; i < 200 && gauge.Shown() != 20; ++i) sink.Repaint();
    QCOMPARE(gauge.Shown(), 20);
    sink.SetProgress(30);
    QCOMPARE(gauge.Shown(), 20);
    sink.Flush();
    QCOMPARE(gauge.Shown(), 30);
    w.gauge->setValue(55);
    QApplication::processEvents();
    QCOMPARE(gauge.Shown(), 55);
  }

  // Without a clock of its own the sink paints by the elapsed time: the end of a loop at once, and values
  // in between no more often than once a frame.
  void progressKeepsToTheDisplayFrames() {
    ProgressWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QApplication::processEvents();
    const std::int64_t never = 0;
    GaugePaints gauge(w.gauge, never);
    QtProgressSink sink(*w.status, *w.gauge);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int row = 0; row < 200; ++row)
      for (std::uint32_t i = 1; i <= 99; ++i) ReportStep(sink, i, 100);
    const std::int64_t frames = elapsed.elapsed() / QtProgressSink::kFrameMs;
    QVERIFY2(static_cast<std::int64_t>(gauge.paints.size()) <= frames + 1,
             qPrintable(QString("%1 paints in %2 frames").arg(gauge.paints.size()).arg(frames)));
    ReportStep(sink, 100, 100);
    QCOMPARE(gauge.Shown(), 100);
  }

  // In a batch of files the gauge shows the batch: each file's loops fill its share of the bar, the write
  // running from the share's start to its end, the bar ends at 100 with the last file, painted at once,
  // and goes back to 0 with the batch's end. Between the ends a value waits for its frame as outside a
  // batch; a batch without a file, and every loop after a batch, fill the whole bar.
  void progressFillsTheShareOfEachFileOfABatch() {
    ProgressWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QApplication::processEvents();
    std::int64_t now = 1000;
    GaugePaints gauge(w.gauge, now);
    QtProgressSink sink(*w.status, *w.gauge, [&] { return now; });
    constexpr int kFiles = 4;
    constexpr int kShare = 100 / kFiles;
    sink.StartFiles(kFiles);
    QCOMPARE(w.gauge->value(), 0);
    for (int file = 0; file < kFiles; ++file) {
      const QString at = QString("file %1").arg(file);
      // Building the product: two quick loops, each to 100 and back to 0, within one frame. The new
      // status of each loop does not paint the gauge along: at most the frame that was due, and the bar's
      // start.
      const std::size_t before_build = gauge.paints.size();
      for (int loop = 0; loop < 2; ++loop) {
        ReportStart(sink);
        for (std::uint32_t s = 1; s <= 10; ++s) {
          ReportStep(sink, s, 10);
          QVERIFY2(w.gauge->value() >= kShare * file && w.gauge->value() <= kShare * (file + 1),
                   qPrintable(at));
        }
        QCOMPARE(w.gauge->value(), kShare * (file + 1));
        ReportEnd(sink);
        QCOMPARE(w.gauge->value(), kShare * file);
      }
      const auto inside = std::count_if(gauge.paints.begin() + static_cast<std::ptrdiff_t>(before_build),
                                        gauge.paints.end(), [](const auto& p) { return p.value != 0; });
      QVERIFY2(inside <= 1, qPrintable(at));
      // Writing it: 300 steps of a millisecond, from the share's start to its end, painted once a frame.
      ReportStart(sink);
      int before = w.gauge->value();
      std::int64_t last_paint = -QtProgressSink::kFrameMs;
      for (std::uint32_t s = 1; s <= 300; ++s) {
        ++now;
        const std::size_t paints = gauge.paints.size();
        ReportStep(sink, s, 300);
        QVERIFY2(w.gauge->value() >= before && w.gauge->value() <= kShare * (file + 1), qPrintable(at));
        before = w.gauge->value();
        if (gauge.paints.size() > paints) {
          QVERIFY2(now - last_paint >= QtProgressSink::kFrameMs || w.gauge->value() == 100, qPrintable(at));
          last_paint = now;
        }
      }
      QCOMPARE(w.gauge->value(), kShare * (file + 1));
      ReportEnd(sink);
      sink.FileDone();
      QCOMPARE(w.gauge->value(), kShare * (file + 1));
    }
    QCOMPARE(gauge.Shown(), 100);
    // A product left out after the last file keeps the bar at its end.
    ReportStep(sink, 50, 100);
    QCOMPARE(w.gauge->value(), 100);
    sink.EndFiles();
    QCOMPARE(w.gauge->value(), 0);
    QCOMPARE(gauge.Shown(), 0);
    // After the batch a loop has the whole bar again, and so has each loop of a batch without a file.
    ReportStep(sink, 50, 100);
    QCOMPARE(w.gauge->value(), 50);
    ReportEnd(sink);
    sink.StartFiles(0);
    ReportStep(sink, 30, 100);
    QCOMPARE(w.gauge->value(), 30);
    sink.EndFiles();
    QCOMPARE(gauge.Shown(), 0);
  }

  // The gauge looks as any progress bar of its size and palette, at its ends (drawn from its copies) as in
  // between, and a copy follows a change of the palette.
  void gaugeLooksAsAProgressBar() {
    QWidget window;
    QProgressBar* plain = new QProgressBar(&window);
    QProgressBar* gauge = new Gauge(&window);
    auto* layout = new QVBoxLayout(&window);
    for (QProgressBar* bar : {plain, gauge}) {
      bar->setRange(0, 100);
      bar->setAlignment(Qt::AlignCenter);
      bar->setFixedSize(300, 31);
      layout->addWidget(bar);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto same = [&](int value) {
      plain->setValue(value);
      gauge->setValue(value);
      return Picture(*plain) == Picture(*gauge);
    };
    for (int value : {0, 37, 100, 0, 100}) QVERIFY2(same(value), qPrintable(QString::number(value)));
    QPalette palette = gauge->palette();
    palette.setColor(QPalette::Highlight, QColor(200, 30, 30));
    palette.setColor(QPalette::Base, QColor(250, 250, 200));
    plain->setPalette(palette);
    gauge->setPalette(palette);
    for (int value : {100, 0}) QVERIFY2(same(value), qPrintable(QString::number(value)));
    // The copies are of this look, not of the one before.
    QProgressBar before;
    before.setRange(0, 100);
    before.setAlignment(Qt::AlignCenter);
    before.setFixedSize(300, 31);
    before.setValue(0);
    QVERIFY(Picture(*gauge) != Picture(before));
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

  // The help tells where the files go, what the summary line says and how a refused text is shown.
  void helpDescribesTheFolderTheSummaryAndTheFrames() {
    HelpViewer viewer;
    QVERIFY(viewer.Open("Quarnel.hlp", "folder"));
    QVERIFY(Anchors(*viewer.Browser()->document()).contains("folder"));
    const QString text = viewer.Browser()->document()->toPlainText();
    const char* const phrases[] = {"Folder",
                                   "Browse\u2026",
                                   "Open folder",
                                   "Writing H8201c6.hin \u2014 3 of 39",
                                   "39 files written to ",
                                   "(100.4 MB) in 0.6 s",
                                   "2 products skipped",
                                   "In force: 3",
                                   "red frame",
                                   "Results \u2014 c = 4, n = 6"};
    for (const char* phrase : phrases) QVERIFY2(text.contains(QString::fromUtf8(phrase)), phrase);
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
