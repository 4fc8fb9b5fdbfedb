// Where the main window's batch puts the atoms: the lattice's own geometry and the relaxation on LAMMPS,
// their ticks and what they grey, the choice the batch gets, Cancel during a relaxation, and the preview
// built as the files are. The window's files are held against a batch run straight on the core with the
// same output, the preview's model against the window's own files.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "batch/Batch.h"
#include "batch/Items.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/PreviewPane.h"
#include "support/FakeDialogs.h"
#include "support/GuiReferenceBatch.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"
#include "support/HinFile.h"
#include "support/ScopedEnv.h"

namespace quarnel::testing {

// What a test does to the two ticks, in order: a click on the geometry tick or on Relax.
enum class Click { Geometry, Relax };

}  // namespace quarnel::testing

Q_DECLARE_METATYPE(std::vector<quarnel::testing::Click>)

namespace quarnel::testing {
namespace {

// A batch run on the core into a folder of its own with the output given, its warnings kept.
class OutputReference final : public BatchHost {
 public:
  void Run(const QString& dir, GenParams params, const Selection& selection, const OutputChoice& output) {
    RemoveFilesIn(dir);
    NullProgressSink quiet;
    Workspace ws;
    Outcome outcome = Outcome::Ok;
    BatchContext ctx(params, selection, ws, outcome, quiet, *this, dir.toStdString());
    ctx.output = output;
    RunBatch(ctx);
  }
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  void OpenResults() override {}
  void Warning(const std::string& text) override { warnings << QString::fromStdString(text); }

  std::vector<std::string> shown;
  QStringList warnings;
};

// c = 8, n = 40 with the H torus and the C6 tiling: the square net H8401.hin and the hexagonal torus
// H8401c6.hin, 320 atoms each.
GenParams Sizes(int c, int n) {
  GenParams p;
  p.c = c;
  p.n = n;
  return p;
}
GenParams SmallC6() { return Sizes(8, 40); }

Selection HC6() {
  Selection s;
  s.torus[kTorusH] = true;
  s.tiling[kTilingC6] = true;
  return s;
}

// The first atom of the model that is not where the HIN file has it (within `tolerance` Å), or empty.
QString ModelDiffersFrom(const ViewGeometry& model, const QString& path, double tolerance) {
  const std::map<std::uint32_t, FileAtom> file = ReadAtoms(ReadAll(path).toStdString());
  if (model.atoms.size() != file.size())
    return QString("%1 atoms in the model, %2 in %3").arg(model.atoms.size()).arg(file.size()).arg(path);
  for (const auto& [number, atom] : file) {
    const AtomInstance& shown = model.atoms[number - 1];
    if (std::abs(shown.x - atom.at.x) >= tolerance || std::abs(shown.y - atom.at.y) >= tolerance ||
        std::abs(shown.z - atom.at.z) >= tolerance)
      return QString("atom %1 of %2").arg(number).arg(path);
  }
  return {};
}

// The relaxation's temporary folders in a folder.
QStringList RelaxFolders(const QString& dir) {
  return QDir(dir).entryList({"quarnel-relax-*"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

class RelaxChoiceTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString old_dir_;

  QCheckBox* Geometry() const { return Child<QCheckBox>(*w_, "cbLatticeGeometry"); }
  QCheckBox* Relax() const { return Child<QCheckBox>(*w_, "cbRelax"); }
  QComboBox* Potentials() const { return Child<QComboBox>(*w_, "cbPotential"); }
  QLineEdit* Box(const char* name) const { return Child<QLineEdit>(*w_, name); }
  QLabel* Summary() const { return Child<QLabel>(*w_, "stSummary"); }
  QPushButton* Cancel() const { return Child<QPushButton>(*w_, "btCancelRelax"); }
  PreviewPane* Pane() const { return Child<PreviewPane>(*w_, "PreviewPane"); }

  void Type(const GenParams& p, const Selection& s) {
    TypeOver(Box("e_c"), QString::number(p.c));
    TypeOver(Box("e_n"), QString::number(p.n));
    for (std::size_t i = 0; i < s.torus.size(); ++i)
      if (s.torus[i]) ClickTick(Child<CheckListBox>(*w_, "cblTorusType"), static_cast<int>(i));
    for (std::size_t i = 0; i < s.tiling.size(); ++i)
      if (s.tiling[i]) ClickTick(Child<CheckListBox>(*w_, "cblTillingType"), static_cast<int>(i));
  }

  // The H torus and the C6 tiling at these sizes, relaxed.
  void TypeRelaxing(const GenParams& sizes) {
    Type(sizes, HC6());
    ClickBox(Relax());
  }

  void Ok() { QTest::mouseClick(Child<QPushButton>(*w_, "btOK"), Qt::LeftButton); }

  bool WaitForModel(const QString& name, int timeout_ms = 60000) {
    return QTest::qWaitFor([&] { return !Pane()->Building() && Pane()->ModelName() == name; }, timeout_ms);
  }

  // Clicks the product in the pane's list, once the list holds it, and waits for its model.
  bool Pick(const QString& name) {
    auto* products = Child<QListWidget>(*w_, "lwProducts");
    if (!QTest::qWaitFor([&] { return !products->findItems(name, Qt::MatchExactly).isEmpty(); }, 10000))
      return false;
    QListWidgetItem* item = products->findItems(name, Qt::MatchExactly).front();
    QTest::mouseClick(products->viewport(), Qt::LeftButton, Qt::NoModifier,
                      products->visualItemRect(item).center());
    return WaitForModel(name);
  }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<MainWindow>(dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() {
    w_.reset();
    QDir::setCurrent(old_dir_);
    dir_.reset();
  }

  // The geometry tick greys the radius boxes and their labels; Relax ticks and greys the geometry tick
  // and gives back the user's own tick when unticked. The output the batch gets follows the ticks.
  void ticksGreyWhatDoesNotApply_data() {
    QTest::addColumn<std::vector<Click>>("clicks");
    QTest::addColumn<bool>("lattice");        // the geometry tick ticked, and the output's geometry
    QTest::addColumn<bool>("geometry_free");  // the geometry tick can be clicked
    QTest::addColumn<bool>("relax");
    using C = Click;
    QTest::newRow("none") << std::vector<C>{} << false << true << false;
    QTest::newRow("geometry") << std::vector<C>{C::Geometry} << true << true << false;
    QTest::newRow("geometry twice") << std::vector<C>{C::Geometry, C::Geometry} << false << true << false;
    QTest::newRow("relax") << std::vector<C>{C::Relax} << true << false << true;
    QTest::newRow("relax twice") << std::vector<C>{C::Relax, C::Relax} << false << true << false;
    QTest::newRow("geometry, relax twice")
        << std::vector<C>{C::Geometry, C::Relax, C::Relax} << true << true << false;
    QTest::newRow("relax, geometry (greyed), relax")
        << std::vector<C>{C::Relax, C::Geometry, C::Relax} << false << true << false;
  }

  void ticksGreyWhatDoesNotApply() {
    QFETCH(std::vector<Click>, clicks);
    QFETCH(bool, lattice);
    QFETCH(bool, geometry_free);
    QFETCH(bool, relax);
    for (const Click click : clicks) ClickBox(click == Click::Geometry ? Geometry() : Relax());

    QCOMPARE(Geometry()->isChecked(), lattice);
    QCOMPARE(Geometry()->isEnabled(), geometry_free);
    QCOMPARE(Relax()->isChecked(), relax);
    QCOMPARE(Potentials()->isEnabled(), relax);
    for (const char* name : {"e_Torus_Radii", "e_Tube_Radius", "LabelTorusRadius", "LabelTubeRadius"})
      QVERIFY2(Child<QWidget>(*w_, name)->isEnabled() == !lattice, name);

    const OutputChoice output = w_->OutputNow();
    QCOMPARE(output.geometry == Geometry::Lattice, lattice);
    QCOMPARE(output.relax.has_value(), relax);
    QCOMPARE(output.relax_watch != nullptr, relax);
    if (relax) {
      QCOMPARE(output.relax->potential, Potential::Rebo);
      QCOMPARE(output.relax->processes, 0u);  // the machine's cores
    }
    // Nothing else of the output changed: HIN alone, the lattice's own bonds and scale.
    QCOMPARE(output.formats, std::vector<Format>{Format::Hin});
    QVERIFY(!output.bonds && !output.bond_length);
    QVERIFY(dialogs_.shown.empty());
  }

  // With Relax ticked, a bond length far from carbon's starts nothing: the command line's message, the
  // focus in the bond length box, no file. Unticked, the same length is the lattice's, and is written.
  void relaxRefusesABondLengthFarFromCarbons() {
    Type(SmallC6(), HC6());
    TypeOver(Box("e_bond_length"), "0.5");
    ClickBox(Relax());
    Ok();
    QCOMPARE(
        dialogs_.shown,
        std::vector<std::string>{
            "message: Relaxing lays the lattice out at the bond length and lets the carbon potential set "
            "its own bonds (1.397 to 1.439 Å): the bond length must then be from 1.3 to 1.6 Å !"});
    QVERIFY(Box("e_bond_length")->hasFocus());
    QVERIFY(QDir(dir_->path()).entryList({"*.hin"}, QDir::Files).isEmpty());
    dialogs_.shown.clear();
    ClickBox(Relax());
    Ok();
    QCOMPARE(dialogs_.shown, std::vector<std::string>{});
    QVERIFY(QFileInfo::exists(dir_->filePath("H8401c6.hin")));
  }

  // Alt+G and Alt+L tick the two ticks (each letter is theirs alone: a letter shared by two controls
  // would only move the focus between them); the potential box offers the three potentials.
  void acceleratorsAndPotentials() {
    QTest::keyClick(w_->windowHandle(), Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(Geometry()->isChecked());
    QTest::keyClick(w_->windowHandle(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(Relax()->isChecked());
    QVERIFY(!Geometry()->isEnabled());

    QCOMPARE(Potentials()->count(), 3);
    const std::pair<const char*, Potential> potentials[] = {
        {"REBO", Potential::Rebo}, {"AIREBO", Potential::Airebo}, {"Tersoff", Potential::Tersoff}};
    for (int k = 0; k < 3; ++k) {
      QCOMPARE(Potentials()->itemText(k), QString(potentials[k].first));
      Potentials()->setCurrentIndex(k);
      const OutputChoice output = w_->OutputNow();
      QVERIFY(output.relax.has_value());
      QCOMPARE(output.relax->potential, potentials[k].second);
    }
    // Unticked, the box keeps its choice, greyed, and the batch does not relax.
    QTest::keyClick(w_->windowHandle(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(!Relax()->isChecked());
    QVERIFY(!Potentials()->isEnabled());
    QCOMPARE(Potentials()->currentText(), QString("Tersoff"));
    QVERIFY(!w_->OutputNow().relax);
  }

  // With the lattice's geometry the window writes what the core writes with that output, byte for byte,
  // and a radius box whose text is no number does not hold the batch back: no batch reads it. The
  // preview's model of the product has the positions of its file.
  void latticeGeometryWritesTheLatticesFiles() {
    Type(SmallC6(), HC6());
    TypeOver(Box("e_Torus_Radii"), "x");
    ClickBox(Geometry());
    Ok();
    QCOMPARE(dialogs_.shown, std::vector<std::string>{});

    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    OutputChoice lattice;
    lattice.geometry = Geometry::Lattice;
    OutputReference core;
    core.Run(reference.path(), SmallC6(), HC6(), lattice);
    QVERIFY(core.shown.empty());
    QCOMPARE(FilesIn(reference.path()), QStringList({"H8401.hin", "H8401c6.hin"}));
    QCOMPARE(FolderDifference(".", reference.path()), QString());
    // The grid's files are others: the tick made the difference.
    OutputReference grid;
    QTemporaryDir on_grid;
    grid.Run(on_grid.path(), SmallC6(), HC6(), OutputChoice{});
    for (const QString& name : FilesIn("."))
      QVERIFY2(ReadAll(on_grid.path() + "/" + name) != ReadAll(name), qPrintable(name));

    QVERIFY(Pick("H8401c6.hin"));
    QCOMPARE(ModelDiffersFrom(*Pane()->Model(), "H8401c6.hin", 1e-5), QString());
  }

  // With Relax ticked, the preview shows the lattice's own geometry and runs no LAMMPS by itself; its
  // Relax button relaxes the product shown on one process, with the pane's own gauge and Cancel. Cancel
  // ends LAMMPS, leaves no folder and keeps the lattice's geometry in the view; relaxed to the end, the
  // model has the positions of the file the batch writes.
  void previewRelaxesOnRequestWithItsGaugeAndCancel() {
    if (!QFileInfo::exists("/usr/bin/lmp")) QSKIP("LAMMPS is not installed (/usr/bin/lmp): nothing relaxes");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const ScopedEnv tmpdir("TMPDIR", tmp.path().toStdString());
    // c = 16, n = 100: the hexagonal torus of 1600 atoms relaxes for seconds on one process.
    const GenParams sizes = Sizes(16, 100);
    TypeRelaxing(sizes);
    QVERIFY(Pick("H161001c6.hin"));
    auto* relax = Child<QPushButton>(*w_, "btRelaxPreview");
    auto* cancel = Child<QPushButton>(*w_, "btCancelPreviewRelax");
    auto* gauge = Child<QProgressBar>(*w_, "pbRelaxPreview");
    auto* state = Child<QLabel>(*w_, "stRelaxState");
    auto* counts = Child<QLabel>(*w_, "stCounts");
    QVERIFY(relax->isVisible() && relax->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(gauge->value(), 0);
    QCOMPARE(state->text(), QString("Not relaxed: the lattice's own geometry"));
    QVERIFY(!Pane()->ModelRelaxed());
    QCOMPARE(RelaxFolders(tmp.path()), QStringList());
    // The model is the lattice's own geometry, as the files of the geometry tick have it.
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    OutputChoice lattice;
    lattice.geometry = Geometry::Lattice;
    OutputReference core;
    core.Run(reference.path(), sizes, HC6(), lattice);
    const QString lattice_file = reference.path() + "/H161001c6.hin";
    const std::shared_ptr<const ViewGeometry> unrelaxed = Pane()->Model();
    QCOMPARE(ModelDiffersFrom(*unrelaxed, lattice_file, 1e-5), QString());

    // Relax, watched from the event loop: the gauge moves, Cancel takes input, and once the gauge has moved
    // Cancel is clicked.
    std::vector<int> seen;
    bool cancel_enabled = false;
    QString relaxing_line;
    bool clicked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      if (clicked || !Pane()->Relaxing()) return;
      seen.push_back(gauge->value());
      cancel_enabled = cancel->isEnabled() && !relax->isEnabled();
      relaxing_line = counts->text();
      if (seen.back() > 0) {
        clicked = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
      }
    });
    watch.start(10);
    QTest::mouseClick(relax, Qt::LeftButton);
    QVERIFY(Pane()->Relaxing());
    QVERIFY(QTest::qWaitFor([&] { return clicked; }, 120000));
    watch.stop();
    QVERIFY(cancel_enabled);
    QCOMPARE(relaxing_line, QString("Relaxing H161001c6.hin (REBO) \u2026"));
    QVERIFY(!Pane()->Relaxing() && !Pane()->ModelRelaxed());
    QCOMPARE(state->text(), QString("Relaxation cancelled: the lattice's own geometry"));
    QCOMPARE(gauge->value(), 0);
    QVERIFY(!cancel->isEnabled() && relax->isEnabled());
    QCOMPARE(Pane()->Model(), unrelaxed);
    QCOMPARE(counts->text(), QString("%1 atoms, %2 bonds, chirality (8,0)")
                                 .arg(unrelaxed->atoms.size())
                                 .arg(unrelaxed->bonds.size()));
    QVERIFY2(QTest::qWaitFor([&] { return RelaxFolders(tmp.path()).isEmpty(); }, 10000),
             qPrintable(RelaxFolders(tmp.path()).join(' ')));

    // Relaxed to the end: the gauge moved, the model is relaxed and can be relaxed no more.
    int most = 0;
    connect(&watch, &QTimer::timeout, this, [&] { most = std::max(most, gauge->value()); });
    watch.start(10);
    QTest::mouseClick(relax, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !Pane()->Building(); }, 300000));
    watch.stop();
    QVERIFY(most > 0);
    QVERIFY2(Pane()->ModelRelaxed(), qPrintable(state->text()));
    QCOMPARE(state->text(), QString("Relaxed well (REBO): converged, no bond broken or formed, no fold, no "
                                    "two atoms within 1 \u00c5"));
    QVERIFY(!relax->isEnabled() && !cancel->isEnabled());
    const std::shared_ptr<const ViewGeometry> relaxed = Pane()->Model();
    QVERIFY(ModelDiffersFrom(*relaxed, lattice_file, 1e-3) != QString());
    // The window's own relaxed file: the same positions, on whatever processes the batch takes.
    Ok();
    QCOMPARE(dialogs_.shown, std::vector<std::string>{});
    QCOMPARE(ModelDiffersFrom(*relaxed, "H161001c6.hin", 1e-3), QString());

    // The square net, which no carbon potential describes, stays as it is, and the line says why.
    QVERIFY(Pick("H161001.hin"));
    QVERIFY(relax->isEnabled());
    QTest::mouseClick(relax, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !Pane()->Building(); }, 60000));
    QCOMPARE(state->text(),
             QString("H161001.hin: not relaxed (REBO): it has atoms with four bonds, which a carbon "
                     "potential does not describe"));
    QCOMPARE(ModelDiffersFrom(*Pane()->Model(), "H161001.hin", 1e-3), QString());
    QVERIFY(!relax->isEnabled());
    QCOMPARE(RelaxFolders(tmp.path()), QStringList());
  }

  // A relaxing batch drives the gauge while LAMMPS runs, with Cancel the one control that takes input;
  // Cancel ends it with the summary of what was written, no error box and no folder of LAMMPS left. Escape
  // is Cancel, and so is closing the window, which stays open.
  void cancelEndsARelaxingBatch_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("closing the window") << "close";
  }

  void cancelEndsARelaxingBatch() {
    QFETCH(QString, how);
    if (!QFileInfo::exists("/usr/bin/lmp")) QSKIP("LAMMPS is not installed (/usr/bin/lmp): nothing relaxes");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const ScopedEnv tmpdir("TMPDIR", tmp.path().toStdString());
    // c = 16, n = 100: the square net is written as it is, with a warning, then the hexagonal torus of
    // 1600 atoms relaxes for seconds.
    const GenParams sizes = Sizes(16, 100);
    TypeRelaxing(sizes);
    QVERIFY(!Cancel()->isEnabled());

    // Watched from the event loop that the relaxation's polls run: the gauge, the status line, what takes
    // input, and Cancel clicked once the gauge has moved.
    std::vector<int> gauge;
    QString status;
    bool controls_greyed = true;
    bool clicked = false;
    QElapsedTimer since_click;
    auto* bar = Child<QProgressBar>(*w_, "Gauge1");
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      if (!Cancel()->isEnabled() || clicked) return;
      gauge.push_back(bar->value());
      status = Child<QLabel>(*w_, "stStatus")->text();
      for (const char* name : {"btOK", "e_c", "cbRelax", "lwProducts", "btExit"})
        controls_greyed = controls_greyed && !Child<QWidget>(*w_, name)->isEnabled();
      if (gauge.back() > gauge.front()) {
        clicked = true;
        since_click.start();
        if (how == "click")
          QTest::mouseClick(Cancel(), Qt::LeftButton);
        else if (how == "Escape")
          QTest::keyClick(w_->windowHandle(), Qt::Key_Escape);
        else
          QVERIFY(!w_->close());
      }
    });
    watch.start(10);
    Ok();
    watch.stop();
    qInfo("the batch ended %lld ms after Cancel", static_cast<long long>(since_click.elapsed()));

    QCOMPARE(dialogs_.shown, std::vector<std::string>{});
    QVERIFY2(clicked, "the gauge never moved while the product relaxed");
    QVERIFY(controls_greyed);
    QVERIFY2(status.startsWith("Relaxing H161001c6.hin (REBO)"), qPrintable(status));
    // What was written before is whole: the square net as the core writes it with that output, and the
    // warning it gives, in the summary's tooltip.
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    OutputChoice relax;
    relax.relax = RelaxChoice{};
    Selection square;
    square.torus[kTorusH] = true;
    OutputReference core;
    core.Run(reference.path(), sizes, square, relax);
    QCOMPARE(FilesIn(reference.path()), QStringList{"H161001.hin"});
    QCOMPARE(FolderDifference(".", reference.path()), QString());
    QCOMPARE(core.warnings.size(), 1);
    const QString folder = QDir::currentPath();
    const QString megabytes =
        QString::number(static_cast<double>(QFileInfo("H161001.hin").size()) / 1e6, 'f', 1);
    const QString lead = "Relaxation cancelled: 1 file written to " + folder + " (" + megabytes + " MB) in ";
    QVERIFY2(Summary()->text().startsWith(lead), qPrintable(Summary()->text()));
    QVERIFY2(Summary()->text().endsWith(" s\n1 warning"), qPrintable(Summary()->text()));
    QCOMPARE(Summary()->toolTip(), core.warnings.front());
    QCOMPARE(RelaxFolders(tmp.path()), QStringList());
    // Idle again, every control as it was.
    QCOMPARE(Child<QLabel>(*w_, "stStatus")->text(), QString("Idle ..."));
    QCOMPARE(bar->value(), 0);
    QVERIFY(!Cancel()->isEnabled());
    for (const char* name : {"btOK", "e_c", "cbRelax", "cbPotential", "lwProducts"})
      QVERIFY2(Child<QWidget>(*w_, name)->isEnabled(), name);
    QVERIFY(!Geometry()->isEnabled());
    QVERIFY(w_->isVisible());
  }

  // The verdict of a batch's relaxations in the summary, before the warnings that say what went wrong, and
  // under the model in the preview: c = 8, n = 24 relaxes the H torus's hexagons well and breaks
  // the V torus's (r/R = 0.577) bonds; the square nets are not relaxed.
  void theSummaryAndThePreviewGiveTheVerdict() {
    if (!QFileInfo::exists("/usr/bin/lmp")) QSKIP("LAMMPS is not installed (/usr/bin/lmp): nothing relaxes");
    Selection both = HC6();
    both.torus[kTorusV] = true;
    Type(Sizes(8, 24), both);
    ClickBox(Relax());
    Ok();
    QCOMPARE(dialogs_.shown, std::vector<std::string>{});

    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    OutputChoice relax;
    relax.relax = RelaxChoice{};
    OutputReference core;
    core.Run(reference.path(), Sizes(8, 24), both, relax);
    QCOMPARE(FolderDifference(".", reference.path()), QString());
    QVERIFY(std::any_of(core.warnings.begin(), core.warnings.end(), [](const QString& line) {
      return line.startsWith("V8241c6.hin: ") && line.contains(" bonds broke while relaxing (REBO)");
    }));
    QVERIFY(std::none_of(core.warnings.begin(), core.warnings.end(),
                         [](const QString& line) { return line.startsWith("H8241c6.hin: "); }));
    const QStringList lines = Summary()->text().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], "1 of 2 relaxed went wrong (see the warnings) \u00b7 " +
                           QString::number(core.warnings.size()) + " warnings");
    QCOMPARE(Summary()->toolTip(), core.warnings.join('\n'));

    // The preview, asked to relax a product, relaxes it as the batch did and gives the same verdict: the
    // batch's warnings of that product, or that it relaxed well.
    auto* relax_preview = Child<QPushButton>(*w_, "btRelaxPreview");
    auto* state = Child<QLabel>(*w_, "stRelaxState");
    const auto relaxed_in_preview = [&](const QString& name) {
      if (!Pick(name)) return QString("cannot pick ") + name;
      QTest::mouseClick(relax_preview, Qt::LeftButton);
      if (!QTest::qWaitFor([&] { return !Pane()->Building() && !Pane()->Relaxing(); }, 300000))
        return QString("still relaxing ") + name;
      return state->text();
    };
    QStringList bad;
    for (const QString& line : core.warnings)
      if (line.startsWith("V8241c6.hin: ")) bad << line;
    QCOMPARE(relaxed_in_preview("V8241c6.hin"), "Relaxed (REBO): " + bad.join("; "));
    QCOMPARE(
        relaxed_in_preview("H8241c6.hin"),
        "Relaxed well (REBO): converged, no bond broken or formed, no fold, no two atoms within 1 \u00c5");

    // A batch that relaxes one product well says that alone.
    ClickTick(Child<CheckListBox>(*w_, "cblTorusType"), static_cast<int>(kTorusV));
    Ok();
    QCOMPARE(Summary()->text().section('\n', 1).section(QStringLiteral(" \u00b7 "), 0, 0),
             QString("1 relaxed well"));
  }

  // Without LAMMPS on the PATH the batch stops with the message that says what to install, in an error box
  // and in the summary line, as any error that ends a batch; the window takes input again.
  void withoutLammpsTheBatchSaysWhatToInstall() {
    const QByteArray old_path = qgetenv("PATH");
    const QTemporaryDir empty;
    QVERIFY(empty.isValid());
    qputenv("PATH", empty.path().toLocal8Bit());
    Type(SmallC6(), HC6());
    ClickBox(Relax());
    Ok();
    qputenv("PATH", old_path);
    const std::string message = "--relax needs LAMMPS: install the lammps and lammps-data packages";
    QCOMPARE(dialogs_.Take(), std::vector<std::string>{"error: " + message});
    QCOMPARE(Summary()->text(), QString::fromStdString(message));
    QVERIFY(!Cancel()->isEnabled());
    QVERIFY(Child<QWidget>(*w_, "btOK")->isEnabled() && Child<QWidget>(*w_, "lwProducts")->isEnabled());
  }

  // The counts under the preview name the chirality of a product all on hexagons, and nothing more for
  // one that is not.
  // A C6 torus's c points around the tube lie on a zigzag line of the honeycomb, c / 2 of its lattice
  // vectors long: (c/2, 0), as quarnel-batch's report gives it.
  void previewShowsTheChirality_data() {
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("tiling");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chirality");
    QTest::newRow("C6, c = 8") << 8 << int(kTilingC6) << "H8401c6.hin"
                               << ", chirality (4,0)";
    QTest::newRow("C6, c = 12") << 12 << int(kTilingC6) << "H12401c6.hin"
                                << ", chirality (6,0)";
    QTest::newRow("C8") << 8 << int(kTilingC8) << "H8401c8.hin"
                        << "";
    QTest::newRow("square net") << 8 << int(kTilingC6) << "H8401.hin"
                                << "";
  }

  void previewShowsTheChirality() {
    QFETCH(int, c);
    QFETCH(int, tiling);
    QFETCH(QString, name);
    QFETCH(QString, chirality);
    GenParams p = SmallC6();
    p.c = c;
    Selection s;
    s.torus[kTorusH] = true;
    s.tiling[static_cast<std::size_t>(tiling)] = true;
    Type(p, s);
    QVERIFY(Pick(name));
    const std::shared_ptr<const ViewGeometry> model = Pane()->Model();
    QCOMPARE(Child<QLabel>(*w_, "stCounts")->text(),
             QString("%1 atoms, %2 bonds").arg(model->atoms.size()).arg(model->bonds.size()) + chirality);
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::RelaxChoiceTest)
#include "test_relax_choice.moc"
