// The preview pane of the main window, driven as a user drives the window: typing values and ticking
// products, picking one in the pane's list, saving its image and opening its file in a viewer. What the pane
// lists is held against the plan of the same values, what it builds against the file the batch writes, and
// what it saves against the image file read back. The tests that draw need an OpenGL context: where none can
// be made they are skipped, and the pane's line saying so is checked instead.
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "batch/Batch.h"
#include "batch/Items.h"
#include "batch/Plan.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/PreviewPane.h"
#include "gui/SpinEdit.h"
#include "platform/Messages.h"
#include "support/FakeDialogs.h"
#include "support/GuiReferenceBatch.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"
#include "support/HinFile.h"
#include "support/DevicesAndFifos.h"

namespace quarnel::testing {

// The values and ticks a test types into the window.
struct Lattice {
  Lattice() = default;
  Lattice(int c_, int n_, int layers_, int twisted_faces_, std::vector<std::size_t> torus_,
          std::vector<std::size_t> tilings_, std::vector<std::size_t> twists_, bool tube_)
      : c(c_),
        n(n_),
        layers(layers_),
        twisted_faces(twisted_faces_),
        torus(std::move(torus_)),
        tilings(std::move(tilings_)),
        twists(std::move(twists_)),
        tube(tube_) {}

  int c = 0;
  int n = 0;
  int layers = 1;
  int twisted_faces = 0;
  std::vector<std::size_t> torus;
  std::vector<std::size_t> tilings;
  std::vector<std::size_t> twists;
  bool tube = false;
  QString torus_radius = "3";
};

}  // namespace quarnel::testing

Q_DECLARE_METATYPE(quarnel::testing::Lattice)

namespace quarnel::testing {
namespace {

using Shown = std::vector<std::string>;

// Whether this display can give the view an OpenGL context at all.
bool GlContextPossible() {
  QOpenGLContext context;
  if (!context.create()) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  const bool current = surface.isValid() && context.makeCurrent(&surface);
  if (current) context.doneCurrent();
  return current;
}

#define NEEDS_GL()                                                                                  \
  do {                                                                                              \
    if (!GlContextPossible())                                                                       \
      QSKIP(                                                                                        \
          "No OpenGL context can be made on this display: the 3-D view is not drawn here (the run " \
          "under xvfb-run draws it)");                                                              \
  } while (false)

// The parameters a batch gets from those values, as the window's boxes hold them: the C7 band counts are
// the largest ones, which the window offers when C7 is ticked.
GenParams ParamsOf(const Lattice& l) {
  GenParams p;
  p.c = l.c;
  p.n = l.n;
  p.LayerNumber = l.layers;
  p.TwistedFaces = l.twisted_faces;
  p.TorusRadius = l.torus_radius.toInt();
  p.TorusRadiusText = l.torus_radius.toStdString();
  const auto has = [](const std::vector<std::size_t>& list, std::size_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  const bool c7 = has(l.tilings, kTilingC7);
  p.CDiv4 = c7 && has(l.torus, kTorusH) ? l.c / 4 : 0;
  p.NDiv4 = c7 && has(l.torus, kTorusV) ? l.n / 4 : 0;
  return p;
}

Selection TicksOf(const Lattice& l) {
  Selection s;
  for (std::size_t i : l.torus) s.torus[i] = true;
  for (std::size_t i : l.tilings) s.tiling[i] = true;
  for (std::size_t i : l.twists) s.twisting[i] = true;
  s.tube = l.tube;
  return s;
}

// The number of distinct colors in an image: a blank one has one or two.
int Colors(const QImage& image) {
  QSet<QRgb> colors;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colors.insert(image.pixel(x, y));
  return static_cast<int>(colors.size());
}

// The counts line without the chirality a hexagonal product adds to it (", chirality (8,0)"; the window's
// geometry test holds it against the lattice).
QString CountsOf(const QString& line) {
  static const QRegularExpression chirality(QStringLiteral(", chirality \\(\\d+,\\d+\\)$"));
  QString counts = line;
  return counts.remove(chirality);
}

// A bond as the pair of its atoms' numbers, the smaller first.
using Bond = std::pair<std::uint32_t, std::uint32_t>;

}  // namespace

class PreviewPaneTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;
  QByteArray old_path_;

  PreviewPane* Pane() const { return Child<PreviewPane>(*w_, "PreviewPane"); }
  QListWidget* Products() const { return Child<QListWidget>(*w_, "lwProducts"); }
  QLabel* Counts() const { return Child<QLabel>(*w_, "stCounts"); }
  QTimer* Pause() const { return Child<QTimer>(*w_, "tmPreview"); }
  QPushButton* Button(const char* name) const { return Child<QPushButton>(*w_, name); }
  QSpinBox* Side(const char* name) const { return Child<QSpinBox>(*w_, name); }
  QLineEdit* Box(const char* name) const { return Child<QLineEdit>(*w_, name); }

  // Types the values and clicks the ticks, in the order a user does: sizes first.
  void Enter(const Lattice& l) {
    TypeOver(Box("e_c"), QString::number(l.c));
    TypeOver(Box("e_n"), QString::number(l.n));
    if (l.torus_radius != "3") TypeOver(Box("e_Torus_Radii"), l.torus_radius);
    if (l.twisted_faces != 0) TypeOver(Box("e_tt"), QString::number(l.twisted_faces));
    if (l.layers != 1) TypeOver(Child<SpinEdit>(*w_, "seLayerNumber"), QString::number(l.layers));
    for (std::size_t i : l.torus) ClickTick(Child<CheckListBox>(*w_, "cblTorusType"), static_cast<int>(i));
    for (std::size_t i : l.tilings)
      ClickTick(Child<CheckListBox>(*w_, "cblTillingType"), static_cast<int>(i));
    for (std::size_t i : l.twists)
      ClickTick(Child<CheckListBox>(*w_, "cblTwistingType"), static_cast<int>(i));
    if (l.tube) ClickBox(Child<QCheckBox>(*w_, "chbTube"));
  }

  // After a change: the pane waits for the pause, then lists the plan.
  bool WaitForRefresh() {
    if (!Pause()->isActive()) return false;
    QSignalSpy listed(Pane(), &PreviewPane::PlanShown);
    return listed.wait(10000);
  }

  QStringList Listed() const {
    QStringList names;
    for (int row = 0; row < Products()->count(); ++row) names << Products()->item(row)->text();
    return names;
  }

  // Clicks the product in the pane's list and waits for its model.
  bool Pick(const QString& name, int timeout_ms = 20000) {
    const QList<QListWidgetItem*> items = Products()->findItems(name, Qt::MatchExactly);
    if (items.isEmpty()) return false;
    QTest::mouseClick(Products()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Products()->visualItemRect(items.front()).center());
    return WaitForModel(name, timeout_ms);
  }

  bool WaitForModel(const QString& name, int timeout_ms = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (Pane()->Building() || Pane()->ModelName() != name) {
      if (waited.elapsed() > timeout_ms) return false;
      QTest::qWait(20);
    }
    return true;
  }

  // The model in the view holds the atoms and bonds of the file the batch writes for that product: every
  // atom at the file's position to its 6 decimals, and the same set of bonds.
  void CheckModelIsTheFile(const Lattice& l, const QString& name) {
    const QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const QString folder = reference.path();
    ReferenceBatch batch(folder);
    batch.Run(ParamsOf(l), TicksOf(l));
    const std::map<std::uint32_t, FileAtom> file = ReadAtoms(ReadAll(folder + "/" + name).toStdString());
    QVERIFY2(!::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed(), "an atom line did not read");
    QVERIFY2(!file.empty(), qPrintable(name));

    const std::shared_ptr<const ViewGeometry> model = Pane()->Model();
    QVERIFY(model != nullptr);
    QCOMPARE(model->atoms.size(), file.size());
    std::map<std::array<float, 3>, std::uint32_t> numbers;
    for (const auto& [number, atom] : file) {
      QVERIFY(number >= 1 && number <= model->atoms.size());
      const AtomInstance& shown = model->atoms[number - 1];
      const double tolerance =
          5e-7 + 1e-6 * std::max({std::abs(atom.at.x), std::abs(atom.at.y), std::abs(atom.at.z)});
      QVERIFY2(std::abs(shown.x - atom.at.x) <= tolerance && std::abs(shown.y - atom.at.y) <= tolerance &&
                   std::abs(shown.z - atom.at.z) <= tolerance,
               qPrintable(QString("atom %1 at %2 %3 %4 in the view, %5 %6 %7 in the file")
                              .arg(number)
                              .arg(shown.x)
                              .arg(shown.y)
                              .arg(shown.z)
                              .arg(atom.at.x)
                              .arg(atom.at.y)
                              .arg(atom.at.z)));
      numbers[{shown.x, shown.y, shown.z}] = number;
    }
    QCOMPARE(numbers.size(), file.size());  // no two atoms at one place: a bond's ends name its atoms

    std::set<Bond> listed;
    for (const auto& [number, atom] : file)
      for (std::uint32_t other : atom.neighbours)
        if (other != number) listed.insert({std::min(number, other), std::max(number, other)});
    std::set<Bond> drawn;
    for (const BondInstance& bond : model->bonds) {
      const auto a = numbers.find({bond.ax, bond.ay, bond.az});
      const auto b = numbers.find({bond.bx, bond.by, bond.bz});
      QVERIFY2(a != numbers.end() && b != numbers.end(), "a bond ends where no atom is");
      drawn.insert({std::min(a->second, b->second), std::max(a->second, b->second)});
    }
    QCOMPARE(drawn.size(), model->bonds.size());  // each bond drawn once
    QVERIFY(drawn == listed);
    QCOMPARE(CountsOf(Counts()->text()), QString("%1 atoms, %2 bonds").arg(file.size()).arg(listed.size()));
  }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_dir_ = QDir::currentPath();
    old_path_ = qgetenv("PATH");
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<MainWindow>(dialogs_);
    w_->show();
    // An X server of the tests' own has no window manager to activate the window: the window asks itself.
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() {
    w_.reset();
    qputenv("PATH", old_path_);
    QDir::setCurrent(old_dir_);
    dir_.reset();
  }

  void listsThePlansProducts_data() {
    QTest::addColumn<Lattice>("lattice");
    QTest::addColumn<QString>("note");  // the line under the view when no product is selected
    QTest::newRow("H, C6 and C8 on an odd n")
        << Lattice{8, 21, 1, 0, {kTorusH}, {kTilingC6, kTilingC8}, {}, false} << QString();
    QTest::newRow("V, C6 and C7, tube and twist on an odd c")
        << Lattice{7, 8, 1, 12, {kTorusV}, {kTilingC6, kTilingC7}, {kTwistVV}, true} << QString();
    QTest::newRow("two layers, RH and H twist")
        << Lattice{8, 20, 2, 2, {kTorusRH}, {kTilingC6, kTilingC8}, {kTwistHH}, false} << QString();
    QTest::newRow("nothing ticked") << Lattice{8, 20, 1, 0, {}, {kTilingC6}, {}, false}
                                    << QString(kPreviewNothingTicked);
    QTest::newRow("beyond the limits")
        << Lattice{200, 200, 1, 0, {kTorusH}, {}, {}, false} << QString(kMsgLatticeTooManyBonds);
  }

  // The list holds every product of the plan in its order; the skipped ones greyed, out of reach, with
  // their reason; the first one written selected.
  void listsThePlansProducts() {
    QFETCH(Lattice, lattice);
    QFETCH(QString, note);
    Enter(lattice);
    QVERIFY(WaitForRefresh());
    const BatchPlan plan = PlanBatch(ParamsOf(lattice), TicksOf(lattice));
    QStringList names;
    QStringList skipped;
    int first_written = -1;
    for (const PlannedProduct& p : plan.products) {
      if (p.skipped.empty() && first_written < 0) first_written = static_cast<int>(names.size());
      names << QString::fromStdString(p.name);
      if (!p.skipped.empty()) skipped << QString::fromStdString(p.name + ": " + p.skipped);
    }
    QCOMPARE(Listed(), names);
    QStringList greyed;
    for (int row = 0; row < Products()->count(); ++row) {
      const QListWidgetItem* item = Products()->item(row);
      if (item->flags() & Qt::ItemIsEnabled) {
        QVERIFY(item->flags() & Qt::ItemIsSelectable);
        QVERIFY(item->toolTip().isEmpty());
      } else {
        QVERIFY(!(item->flags() & Qt::ItemIsSelectable));
        QVERIFY2(item->toolTip().startsWith("Skipped: "), qPrintable(item->toolTip()));
        greyed << item->text() + ": " + item->toolTip().mid(9);
      }
    }
    QCOMPARE(greyed, skipped);
    QCOMPARE(Products()->currentRow(), first_written);
    if (first_written < 0) {
      QCOMPARE(Counts()->text(), note);
      QVERIFY(Pane()->Model() == nullptr);
    } else {
      QVERIFY(WaitForModel(names[first_written]));
    }
    QVERIFY(dialogs_.shown.empty());
  }

  void theSelectedProductIsTheFileTheBatchWrites_data() {
    QTest::addColumn<Lattice>("lattice");
    QTest::addColumn<QString>("product");
    QTest::newRow("C6 torus") << Lattice{16, 40, 1, 0, {kTorusH}, {kTilingC6}, {}, false} << "H16401c6.hin";
    QTest::newRow("C7 bands, V") << Lattice{8, 20, 1, 0, {kTorusV}, {kTilingC7}, {}, false}
                                 << "V8201c7g5.hin";
    QTest::newRow("C8, two layers") << Lattice{8, 12, 2, 0, {kTorusH}, {kTilingC8}, {}, false}
                                    << "H8122c8.hin";
    QTest::newRow("hexagonal tube") << Lattice{8, 20, 1, 0, {kTorusH}, {kTilingC6}, {}, true} << "TUH820.hin";
    QTest::newRow("rotated C6, two layers")
        << Lattice{8, 20, 2, 0, {kTorusRH}, {kTilingC6}, {}, false} << "R1H8202c6.hin";
    QTest::newRow("twisted hexagonal, two layers")
        << Lattice{8, 20, 2, 2, {}, {}, {kTwistHH}, false} << "TWHH2D8202c6.hin";
  }

  void theSelectedProductIsTheFileTheBatchWrites() {
    QFETCH(Lattice, lattice);
    QFETCH(QString, product);
    Enter(lattice);
    QVERIFY(WaitForRefresh());
    QVERIFY2(Pick(product), qPrintable(Listed().join(' ')));
    CheckModelIsTheFile(lattice, product);
    QVERIFY(dialogs_.shown.empty());
  }

  // A new value rebuilds the selected product while it stays in the plan; once it leaves, the first
  // product written is selected.
  void keepsTheSelectedProductWhileItStaysInThePlan() {
    Lattice l{8, 20, 1, 0, {kTorusH}, {kTilingC6, kTilingC8}, {}, false};
    Enter(l);
    QVERIFY(WaitForRefresh());
    QVERIFY(Pick("H8201c8.hin"));
    l.torus_radius = "5";
    TypeOver(Box("e_Torus_Radii"), l.torus_radius);
    QVERIFY(WaitForRefresh());
    QCOMPARE(Products()->currentItem()->text(), QString("H8201c8.hin"));
    QVERIFY(WaitForModel("H8201c8.hin"));
    CheckModelIsTheFile(l, "H8201c8.hin");

    ClickTick(Child<CheckListBox>(*w_, "cblTillingType"), kTilingC8);
    QVERIFY(WaitForRefresh());
    QCOMPARE(Listed(), QStringList({"H8201.hin", "H8201c6.hin"}));
    QCOMPARE(Products()->currentItem()->text(), QString("H8201.hin"));
    QVERIFY(WaitForModel("H8201.hin"));
  }

  // A new size renames every product: the selection stays on the same kind of product (the same step of the
  // batch, at the same place among its products), and where the batch no longer writes it, goes to the
  // first product written.
  void keepsTheSameKindOfProductAtOtherSizes_data() {
    QTest::addColumn<Lattice>("lattice");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("selected");
    const Lattice h{8, 20, 1, 0, {kTorusH}, {kTilingC6, kTilingC8}, {}, true};
    QTest::newRow("n") << h << "H8201c8.hin"
                       << "e_n"
                       << "24"
                       << "H8241c8.hin";
    QTest::newRow("c, the hexagonal tube") << h << "TUH820.hin"
                                           << "e_c"
                                           << "10"
                                           << "TUH1020.hin";
    QTest::newRow("layers") << h << "H8201c6.hin"
                            << "seLayerNumber"
                            << "2"
                            << "H8202c6.hin";
    QTest::newRow("the third variant of a step")
        << Lattice{8, 20, 1, 0, {kTorusRH}, {kTilingC6}, {}, false} << "R3H8201c6.hin"
        << "e_n"
        << "24"
        << "R3H8241c6.hin";
    QTest::newRow("no longer written") << h << "H8201c6.hin"
                                       << "e_n"
                                       << "21"
                                       << "TU821.hin";
  }

  void keepsTheSameKindOfProductAtOtherSizes() {
    QFETCH(Lattice, lattice);
    QFETCH(QString, picked);
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, selected);
    Enter(lattice);
    QVERIFY(WaitForRefresh());
    QVERIFY2(Pick(picked), qPrintable(Listed().join(' ')));
    TypeOver(Child<QWidget>(*w_, box), value);
    QVERIFY(WaitForRefresh());
    QVERIFY2(Products()->currentItem() != nullptr, qPrintable(Listed().join(' ')));
    QCOMPARE(Products()->currentItem()->text(), selected);
    QVERIFY(WaitForModel(selected));
    QVERIFY(dialogs_.shown.empty());
  }

  // Typing starts the pause and the list follows only after it; a box whose text is no number stops it,
  // and the pane says it waits.
  void refreshesAfterThePauseAndNotOnAnInvalidValue() {
    Enter({8, 20, 1, 0, {kTorusH}, {}, {}, false});
    QVERIFY(WaitForRefresh());
    QCOMPARE(Listed(), QStringList{"H8201.hin"});

    QLineEdit* n = Box("e_n");
    TypeOver(n, "24");
    QVERIFY(Pause()->isActive());
    QCOMPARE(Listed(), QStringList{"H8201.hin"});
    QVERIFY(WaitForRefresh());
    QCOMPARE(Listed(), QStringList{"H8241.hin"});
    QVERIFY(WaitForModel("H8241.hin"));

    QTest::keyClicks(n, "x");
    QCOMPARE(dialogs_.Take(), Shown{});
    QVERIFY(!Pause()->isActive());
    QVERIFY(!Pane()->Building());
    QCOMPARE(Counts()->text(), QString(kPreviewWaiting));
    // Another box changed meanwhile: still no refresh while n is no number.
    TypeOver(Box("e_c"), "10");
    QVERIFY(!Pause()->isActive());
    QCOMPARE(Listed(), QStringList{"H8241.hin"});
    QCOMPARE(Pane()->ModelName(), QString("H8241.hin"));

    QTest::keyClick(n, Qt::Key_Backspace);
    QVERIFY(WaitForRefresh());
    QCOMPARE(Listed(), QStringList{"H10241.hin"});
    QVERIFY(WaitForModel("H10241.hin"));
  }

  // Preview hides the pane, and the window is as narrow as the controls, and no wider; nothing is built while
  // it is hidden, and showing it again lists the values as they stand, the window as wide as it was.
  void previewButtonHidesThePane() {
    const int wide = w_->width();
    QTest::mouseClick(Button("btPreview"), Qt::LeftButton);
    QVERIFY(!Pane()->isVisible());
    QTRY_VERIFY(w_->width() < wide - Pane()->width() / 2);
    QCOMPARE(w_->maximumWidth(), w_->width());
    QCOMPARE(w_->minimumWidth(), w_->width());
    Enter({8, 20, 1, 0, {kTorusH}, {}, {}, false});
    QVERIFY(!Pause()->isActive());
    QCOMPARE(Listed(), QStringList());
    QTest::mouseClick(Button("btPreview"), Qt::LeftButton);
    QVERIFY(Pane()->isVisible());
    QCOMPARE(Listed(), QStringList{"H8201.hin"});
    QVERIFY(WaitForModel("H8201.hin"));
    QTRY_COMPARE(w_->width(), wide);
    QVERIFY(w_->maximumWidth() > wide);
  }

  void saveImageWritesThePngOfTheChosenSize() {
    NEEDS_GL();
    Enter({16, 40, 1, 0, {kTorusH}, {kTilingC6}, {}, false});
    QVERIFY(WaitForRefresh());
    QVERIFY(Pick("H16401c6.hin"));
    Side("seImageWidth")->setValue(320);
    Side("seImageHeight")->setValue(200);
    const QString path = dir_->path() + "/torus.png";
    QStringList offered;
    Pane()->SetSaveChooser([&](QFileDialog& dialog) -> std::optional<std::string> {
      offered << dialog.selectedFiles().value(0);
      return path.toStdString();
    });
    QTest::mouseClick(Button("btSaveImage"), Qt::LeftButton);
    QCOMPARE(offered, QStringList{dir_->path() + "/H16401c6.png"});
    QVERIFY(dialogs_.shown.empty());
    QImage image;
    QVERIFY(image.load(path, "PNG"));
    QCOMPARE(image.size(), QSize(320, 200));
    QVERIFY2(Colors(image) > 2, "the image is blank");

    // A folder that is not there: the user is told, and nothing is written.
    const QString nowhere = dir_->path() + "/missing/torus.png";
    Pane()->SetSaveChooser([&](QFileDialog&) -> std::optional<std::string> { return nowhere.toStdString(); });
    QTest::mouseClick(Button("btSaveImage"), Qt::LeftButton);
    const Shown shown = dialogs_.Take();
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY2(shown[0].rfind("message: Cannot save the image \"" + nowhere.toStdString() + "\": ", 0) == 0,
             shown[0].c_str());
    QVERIFY(!QFileInfo::exists(nowhere));
    // A FIFO gets the picture, and stays a FIFO.
    const QString fifo = dir_->path() + "/fifo.png";
    {
      FifoReader reader(fifo.toStdString());
      QVERIFY(reader.Made());
      Pane()->SetSaveChooser([&](QFileDialog&) -> std::optional<std::string> { return fifo.toStdString(); });
      QTest::mouseClick(Button("btSaveImage"), Qt::LeftButton);
      QVERIFY(dialogs_.shown.empty());
      QImage fed;
      QVERIFY(fed.loadFromData(QByteArray::fromStdString(reader.Bytes()), "PNG"));
      QCOMPARE(fed.size(), QSize(320, 200));
    }
    QVERIFY(IsFifo(fifo.toStdString()));
    // Cancelled: nothing at all.
    Pane()->SetSaveChooser([](QFileDialog&) -> std::optional<std::string> { return std::nullopt; });
    QTest::mouseClick(Button("btSaveImage"), Qt::LeftButton);
    QVERIFY(dialogs_.shown.empty());
  }

  // The largest lattice, two layers of the C6 torus: 65,520 atoms, all of them in the view and in its image.
  void theLargestTorusRenders() {
    NEEDS_GL();
    Enter({180, 182, 2, 0, {kTorusH}, {kTilingC6}, {}, false});
    QVERIFY(WaitForRefresh());
    QVERIFY(Pick("H1801822c6.hin", 120000));
    const std::size_t layer = 180 * 182;
    QCOMPARE(Pane()->Model()->atoms.size(), 2 * layer);
    // Three bonds to each atom in its layer, and one to its partner in the other layer.
    QCOMPARE(CountsOf(Counts()->text()),
             QString("%1 atoms, %2 bonds").arg(2 * layer).arg(2 * layer * 3 / 2 + layer));
    const QString path = dir_->path() + "/largest.png";
    Pane()->SetSaveChooser([&](QFileDialog&) -> std::optional<std::string> { return path.toStdString(); });
    Side("seImageWidth")->setValue(640);
    Side("seImageHeight")->setValue(480);
    QTest::mouseClick(Button("btSaveImage"), Qt::LeftButton);
    QVERIFY(dialogs_.shown.empty());
    QImage image;
    QVERIFY(image.load(path, "PNG"));
    QCOMPARE(image.size(), QSize(640, 480));
    QVERIFY2(Colors(image) > 2, "the image is blank");
  }

  void openInStartsTheViewerOnTheWrittenFile_data() {
    QTest::addColumn<bool>("viewer");  // a jmol on the PATH
    QTest::addColumn<QString>("folder");
    QTest::newRow("jmol, a plain folder") << true << "out";
    QTest::newRow("jmol, a folder no shell would pass whole") << true << "it's a $(folder) with blanks";
    QTest::newRow("no viewer") << false << "out";
  }

  // The viewer gets the product's written file as its one argument. Before the file is written, or without
  // a viewer, the button is disabled and says why.
  void openInStartsTheViewerOnTheWrittenFile() {
    QFETCH(bool, viewer);
    QFETCH(QString, folder);
    const QString bin = dir_->path() + "/bin";
    const QString out = dir_->path() + "/jmol-arguments.txt";
    QVERIFY(QDir().mkpath(bin));
    if (viewer) {
      QFile script(bin + "/jmol");
      QVERIFY(script.open(QIODevice::WriteOnly));
      // Only the shell's own commands: the PATH holds nothing else.
      script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out.toUtf8() + "'\n");
      script.close();
      QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    qputenv("PATH", bin.toUtf8());
    const QString written = dir_->path() + "/" + folder;
    QVERIFY(QDir().mkpath(written));
    TypeOver(Box("e_dir"), written);
    Enter({8, 20, 1, 0, {kTorusH}, {}, {}, false});
    QVERIFY(WaitForRefresh());
    QVERIFY(WaitForModel("H8201.hin"));
    QPushButton* open = Button("btOpenIn");
    QVERIFY(!open->isEnabled());
    QCOMPARE(open->toolTip(), QString(kPreviewNotWritten).arg("H8201.hin"));

    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    const QString file = written + "/H8201.hin";
    QVERIFY(QFileInfo::exists(file));
    if (!viewer) {
      QVERIFY(!open->isEnabled());
      QCOMPARE(open->toolTip(), QString(kPreviewNoViewer));
      QVERIFY(dialogs_.shown.empty());
      return;
    }
    QVERIFY(open->isEnabled());
    QCOMPARE(open->toolTip(), QString("Opens H8201.hin in Jmol"));
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(out), "1\n" + file.toUtf8() + "\n", 10000);
    QVERIFY(dialogs_.shown.empty());
  }

  // The pane's controls follow the window's in the tab order.
  void tabOrderEndsWithThePane() {
    NEEDS_GL();
    Enter({8, 20, 1, 0, {kTorusH}, {}, {}, false});
    QVERIFY(WaitForRefresh());
    QVERIFY(WaitForModel("H8201.hin"));
    Button("btPreview")->setFocus(Qt::OtherFocusReason);
    QStringList walked{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << QApplication::focusWidget()->objectName();
    }
    // Open in… is disabled before the file is written, and Tab passes it by; after the pane come the
    // window's choices of what is written (HIN, the only format ticked, takes no focus).
    QCOMPARE(walked, QStringList({"btPreview", "lwProducts", "mvPreview", "btFit", "chbOrthographic",
                                  "btSaveImage", "seImageWidth", "seImageHeight", "chbFormatXyz"}));
  }

  // Without OpenGL one line says so in the view's place, and the rest of the window works: the list, the
  // counts and the batch.
  void withoutOpenGlOneLineSaysSo() {
    if (GlContextPossible())
      QSKIP("An OpenGL context can be made here: quarnel_gui_tests_preview_nogl checks the pane without one");
    const auto* line = Child<QLabel>(*w_, "stNoGl");
    QVERIFY(line->isVisible());
    QVERIFY2(
        line->text().startsWith("No 3-D preview: OpenGL is not available (") && line->text().endsWith(")"),
        qPrintable(line->text()));
    QVERIFY(!line->text().contains('\n'));
    QVERIFY(w_->findChild<QWidget*>("mvPreview") == nullptr ||
            !w_->findChild<QWidget*>("mvPreview")->isVisible());

    const Lattice l{8, 20, 1, 0, {kTorusH}, {kTilingC6}, {}, false};
    Enter(l);
    QVERIFY(WaitForRefresh());
    QCOMPARE(Listed(), QStringList({"H8201.hin", "H8201c6.hin"}));
    QVERIFY(Pick("H8201c6.hin"));
    CheckModelIsTheFile(l, "H8201c6.hin");
    QVERIFY(!Button("btSaveImage")->isEnabled());
    QVERIFY(!Button("btFit")->isEnabled());

    QTest::mouseClick(Button("btOK"), Qt::LeftButton);
    const QTemporaryDir expected;
    QVERIFY(expected.isValid());
    ReferenceBatch batch(expected.path());
    batch.Run(ParamsOf(l), TicksOf(l));
    QCOMPARE(FilesIn("."), QStringList({"H8201.hin", "H8201c6.hin"}));
    QCOMPARE(FolderDifference(".", expected.path()), QString());
    QVERIFY(dialogs_.shown.empty());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::PreviewPaneTest)
#include "test_preview_pane.moc"
