// What the main window writes of each product: the format ticks, the mean bond length and the warnings of
// the batch in the summary, and the bond line under the preview. The files are read back and held against
// the lattice's own files, the bond lengths computed here from the atom lines.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "batch/Items.h"
#include "gui/CheckListBox.h"
#include "gui/MainWindow.h"
#include "gui/PreviewPane.h"
#include "support/FakeDialogs.h"
#include "support/GuiReferenceBatch.h"
#include "support/GuiTestMain.h"
#include "support/GuiTestUtil.h"
#include "support/HinFile.h"

namespace quarnel::testing {
namespace {

// The window recording the summary line as it stands when each file is started; a warning can be given to
// it as the batch gives one, after a file is written.
class RecordingWindow : public MainWindow {
 public:
  using MainWindow::MainWindow;
  void OpenResults() override {}
  void FileStarted(const std::string& path) override {
    MainWindow::FileStarted(path);
    summaries << Child<QLabel>(*this, "stSummary")->text();
  }
  void FileWritten(const std::string& path) override {
    MainWindow::FileWritten(path);
    for (const std::string& text : warn_after_each_file) Warning(text);
  }
  QStringList summaries;
  std::vector<std::string> warn_after_each_file;
};

struct Lengths {
  double min = 0, mean = 0, max = 0;
  std::size_t bonds = 0;
};

// The shortest, mean and longest of the distinct bonds of a HIN file, from its atom lines.
Lengths BondLengthsOf(const QByteArray& text) {
  const std::map<std::uint32_t, FileAtom> atoms = ReadAtoms(text.toStdString());
  Lengths out;
  double total = 0;
  out.min = INFINITY;
  for (const auto& [number, atom] : atoms) {
    const std::set<std::uint32_t> others(atom.neighbours.begin(), atom.neighbours.end());
    for (std::uint32_t other : others) {
      if (other <= number) continue;
      const Point3D& b = atoms.at(other).at;
      const double d = std::hypot(atom.at.x - b.x, atom.at.y - b.y, atom.at.z - b.z);
      total += d;
      out.min = std::min(out.min, d);
      out.max = std::max(out.max, d);
      ++out.bonds;
    }
  }
  out.mean = out.bonds > 0 ? total / static_cast<double>(out.bonds) : 0;
  return out;
}

// The ticks of c = 4, n = 8: the H torus and the C6 and C8 tilings.
GenParams Params() {
  GenParams p;
  p.c = 4;
  p.n = 8;
  return p;
}

Selection Ticks() {
  Selection s;
  s.torus[kTorusH] = true;
  s.tiling[kTilingC6] = true;
  s.tiling[kTilingC8] = true;
  return s;
}

}  // namespace

class FormatsTest : public QObject {
  Q_OBJECT

 private:
  FakeDialogs dialogs_;
  std::unique_ptr<RecordingWindow> w_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QTemporaryDir> reference_dir_;
  QString old_dir_;

  QCheckBox* Format(const char* name) const { return Child<QCheckBox>(*w_, name); }
  QLineEdit* BondLength() const { return Child<QLineEdit>(*w_, "e_bond_length"); }
  QLabel* Summary() const { return Child<QLabel>(*w_, "stSummary"); }
  PreviewPane* Pane() const { return Child<PreviewPane>(*w_, "PreviewPane"); }

  // The values and ticks of Params and Ticks, typed and clicked.
  void SetUpLattice() {
    TypeOver(Child<QLineEdit>(*w_, "e_c"), "4");
    TypeOver(Child<QLineEdit>(*w_, "e_n"), "8");
    ClickTick(Child<CheckListBox>(*w_, "cblTorusType"), kTorusH);
    auto* tilings = Child<CheckListBox>(*w_, "cblTillingType");
    ClickTick(tilings, kTilingC6);
    ClickTick(tilings, kTilingC8);
  }

  // The files the core's batch writes for Params and Ticks as the lattice builds them.
  QString Reference() {
    ReferenceBatch batch(reference_dir_->path());
    batch.Run(Params(), Ticks());
    return reference_dir_->path();
  }

  void Ok() { QTest::mouseClick(Child<QWidget>(*w_, "btOK"), Qt::LeftButton); }

  // The numbers of the bond line, or none when it does not read as one.
  static std::optional<Lengths> ReadBondLine(const QString& line) {
    static const QRegularExpression form(QString::fromUtf8(
        "^Bond length: min (\\d+\\.\\d{3}), mean (\\d+\\.\\d{3}), max (\\d+\\.\\d{3}) \u00c5$"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch()) return std::nullopt;
    return Lengths{match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                   0};
  }

  bool WaitForModel(const QString& name) {
    return QTest::qWaitFor([&] { return !Pane()->Building() && Pane()->ModelName() == name; }, 20000);
  }

 private slots:
  void init() {
    dialogs_.shown.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    reference_dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid() && reference_dir_->isValid());
    old_dir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    w_ = std::make_unique<RecordingWindow>(dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() {
    w_.reset();
    QDir::setCurrent(old_dir_);
    dir_.reset();
    reference_dir_.reset();
  }

  // At the start HIN alone is ticked, and the window writes exactly the files the lattice's batch writes.
  void startTicksWriteTheHinFilesAsBefore() {
    const char* const names[][2] = {{"chbFormatHin", "HIN"},           {"chbFormatXyz", "XYZ"},
                                    {"chbFormatPdb", "PDB"},           {"chbFormatMol2", "MOL2"},
                                    {"chbFormatCml", "CML"},           {"chbFormatSdf", "SDF"},
                                    {"chbFormatLmpdat", "LAMMPS data"}};
    for (const auto& [name, caption] : names) {
      QCOMPARE(Format(name)->text(), QString(caption));
      QCOMPARE(Format(name)->isChecked(), QString(caption) == "HIN");
    }
    QCOMPARE(BondLength()->text(), QString());
    QVERIFY(!Child<QCheckBox>(*w_, "chbKekule")->isChecked());

    SetUpLattice();
    Ok();
    const QString expected = Reference();
    QVERIFY(!FilesIn(expected).isEmpty());
    QCOMPARE(FolderDifference(".", expected), QString());
    QVERIFY(dialogs_.shown.empty());
  }

  // The only format ticked cannot be unticked; with another one ticked it can, and only that one is
  // written.
  void theLastFormatTickedStays() {
    QVERIFY(!Format("chbFormatHin")->isEnabled());
    ClickBox(Format("chbFormatHin"));
    QVERIFY(Format("chbFormatHin")->isChecked());
    ClickBox(Format("chbFormatXyz"));
    QVERIFY(Format("chbFormatHin")->isEnabled() && Format("chbFormatXyz")->isEnabled());
    ClickBox(Format("chbFormatHin"));
    QVERIFY(!Format("chbFormatHin")->isChecked());
    QVERIFY(!Format("chbFormatXyz")->isEnabled());

    SetUpLattice();
    Ok();
    QStringList expected;
    for (const QString& name : FilesIn(Reference())) expected << QFileInfo(name).completeBaseName() + ".xyz";
    QCOMPARE(FilesIn("."), expected);
  }

  // With XYZ ticked, an .xyz file stands beside each .hin, with the HIN file's atoms at its positions; the
  // summary counts both while the batch writes and afterwards.
  void xyzBesideEveryHin() {
    ClickBox(Format("chbFormatXyz"));
    SetUpLattice();
    Ok();
    const QString reference = Reference();
    const QStringList hin = FilesIn(reference);
    QVERIFY(!hin.isEmpty());
    QStringList expected;
    for (const QString& name : hin) expected << name << QFileInfo(name).completeBaseName() + ".xyz";
    expected.sort();
    QCOMPARE(FilesIn("."), expected);

    for (const QString& name : hin) {
      QCOMPARE(ReadAll(name), ReadAll(reference + "/" + name));
      const std::map<std::uint32_t, FileAtom> atoms = ReadAtoms(ReadAll(name).toStdString());
      const QStringList lines = QString::fromUtf8(ReadAll(QFileInfo(name).completeBaseName() + ".xyz"))
                                    .split('\n', Qt::SkipEmptyParts);
      QVERIFY(lines.size() >= 2);
      QCOMPARE(lines[0].trimmed().toULongLong(), static_cast<qulonglong>(atoms.size()));
      QCOMPARE(lines.size() - 2, static_cast<qsizetype>(atoms.size()));
      qsizetype row = 2;
      for (const auto& [number, atom] : atoms) {
        const QStringList fields = lines[row++].split(' ', Qt::SkipEmptyParts);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QString("C"));
        QVERIFY2(std::abs(fields[1].toDouble() - atom.at.x) < 1e-5 &&
                     std::abs(fields[2].toDouble() - atom.at.y) < 1e-5 &&
                     std::abs(fields[3].toDouble() - atom.at.z) < 1e-5,
                 qPrintable(name + ": atom " + QString::number(number)));
      }
    }

    const qsizetype files = expected.size();
    QCOMPARE(w_->summaries.size(), files);
    for (qsizetype k = 0; k < files; ++k)
      QVERIFY2(w_->summaries[k].endsWith(QString::fromUtf8("\u2014 %1 of %2").arg(k + 1).arg(files)),
               qPrintable(w_->summaries[k]));
    QVERIFY2(Summary()->text().startsWith(QString("%1 files written to ").arg(files)),
             qPrintable(Summary()->text()));
  }

  // A bond length scales every product so that its mean bond is that long; its shape stays (the ratio of
  // its longest to its shortest bond).
  void bondLengthScalesEveryFile() {
    TypeOver(BondLength(), "1.42");
    QVERIFY(!BondLength()->property("invalid").toBool());
    SetUpLattice();
    Ok();
    const QString reference = Reference();
    QCOMPARE(FilesIn("."), FilesIn(reference));
    for (const QString& name : FilesIn(reference)) {
      const Lengths scaled = BondLengthsOf(ReadAll(name));
      const Lengths own = BondLengthsOf(ReadAll(reference + "/" + name));
      QVERIFY(scaled.bonds > 0);
      QCOMPARE(scaled.bonds, own.bonds);
      QVERIFY2(std::abs(scaled.mean - 1.42) <= 1e-6,
               qPrintable(name + ": " + QString::number(scaled.mean, 'g', 10)));
      QVERIFY2(std::abs(scaled.max / scaled.min - own.max / own.min) <= 1e-5, qPrintable(name));
    }
    QVERIFY(dialogs_.shown.empty());
  }

  // The bond line under the preview reads the selected product's bonds as its file holds them, scaled
  // when a bond length is in force.
  void bondLineUnderThePreview_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("length");  // 0: the lattice's own scale
    QTest::newRow("own scale") << "" << 0.0;
    QTest::newRow("1.42") << "1.42" << 1.42;
    QTest::newRow("blanks around 2.5") << " 2.5 " << 2.5;
  }

  void bondLineUnderThePreview() {
    QFETCH(QString, typed);
    QFETCH(double, length);
    SetUpLattice();
    if (!typed.isEmpty()) TypeOver(BondLength(), typed);
    const QString reference = Reference();
    const QString name = FilesIn(reference).front();
    auto* products = Child<QListWidget>(*Pane(), "lwProducts");
    // The pane lists the plan after its pause.
    QTRY_VERIFY(!products->findItems(name, Qt::MatchExactly).isEmpty());
    const auto rows = products->findItems(name, Qt::MatchExactly);
    products->setCurrentItem(rows.front());
    QVERIFY(WaitForModel(name));

    const Lengths own = BondLengthsOf(ReadAll(reference + "/" + name));
    const double scale = length > 0 ? length / own.mean : 1.0;
    const QString line = Child<QLabel>(*Pane(), "stBondLengths")->text();
    const std::optional<Lengths> shown = ReadBondLine(line);
    QVERIFY2(shown.has_value(), qPrintable(line));
    // Three decimals in the line, six in the file.
    const double tolerance = 5e-4 + 1e-5 * scale;
    QVERIFY2(std::abs(shown->min - own.min * scale) <= tolerance, qPrintable(line));
    QVERIFY2(std::abs(shown->mean - own.mean * scale) <= tolerance, qPrintable(line));
    QVERIFY2(std::abs(shown->max - own.max * scale) <= tolerance, qPrintable(line));
    if (length > 0) QCOMPARE(shown->mean, length);
  }

  // A text that is no number of the bond lengths taken (0.001 to 1000 Å) is framed in red, says which length
  // is in force and is not used: neither by the bond line nor by the batch. No message interrupts the typing.
  void anInvalidBondLengthIsFramedAndNotUsed_data() {
    QTest::addColumn<QString>("typed");
    for (const char* text : {"abc", "1,42", "-1.42", "0", "1.42x", "nan", "inf", "1e308", "1e-7", "1000.5"})
      QTest::newRow(text) << text;
  }

  void anInvalidBondLengthIsFramedAndNotUsed() {
    QFETCH(QString, typed);
    SetUpLattice();
    TypeOver(BondLength(), "1.5");
    QVERIFY(!BondLength()->property("invalid").toBool());
    // Put in at once, as pasted: typed key by key, "1,42" would have put 1 in force on the way.
    BondLength()->setText(typed);
    QVERIFY(BondLength()->property("invalid").toBool());
    QVERIFY2(BondLength()->toolTip().endsWith("In force: 1.5"), qPrintable(BondLength()->toolTip()));
    QVERIFY(BondLength()->findChild<QWidget*>("RefusedFrame")->isVisible());
    QVERIFY(dialogs_.shown.empty());
    QTRY_VERIFY(ReadBondLine(Child<QLabel>(*Pane(), "stBondLengths")->text()).has_value());
    QCOMPARE(ReadBondLine(Child<QLabel>(*Pane(), "stBondLengths")->text())->mean, 1.5);

    Ok();
    for (const QString& name : FilesIn("."))
      QVERIFY2(std::abs(BondLengthsOf(ReadAll(name)).mean - 1.5) <= 1e-6, qPrintable(name));

    // Emptied, the box is the lattice's own scale again.
    TypeOver(BondLength(), "");
    QTest::keyClick(BondLength(), Qt::Key_Backspace);
    QVERIFY(!BondLength()->property("invalid").toBool());
    QVERIFY(BondLength()->toolTip().isEmpty());
  }

  // Kekulé bonds: in every aromatic product each atom has exactly one double bond, the others single;
  // a lattice without such a structure keeps its file as it was, and the summary warns of it by name.
  void kekuleBondsAlternate() {
    ClickBox(Child<QCheckBox>(*w_, "chbKekule"));
    SetUpLattice();
    Ok();
    const QString reference = Reference();
    QCOMPARE(FilesIn("."), FilesIn(reference));
    int aromatic = 0;
    for (const QString& name : FilesIn(reference)) {
      const QByteArray own = ReadAll(reference + "/" + name);
      const std::map<std::uint32_t, FileAtom> before = ReadAtoms(own.toStdString());
      const std::map<std::uint32_t, FileAtom> after = ReadAtoms(ReadAll(name).toStdString());
      QCOMPARE(after.size(), before.size());
      const bool was_aromatic = std::any_of(before.begin(), before.end(), [](const auto& atom) {
        return atom.second.kinds.find('a') != std::string::npos;
      });
      if (!was_aromatic || Summary()->toolTip().contains(name)) {
        QVERIFY2(ReadAll(name) == own, qPrintable(name));
        continue;
      }
      ++aromatic;
      for (const auto& [number, atom] : after) {
        QCOMPARE(atom.neighbours, before.at(number).neighbours);
        std::set<std::uint32_t> doubles;
        for (std::size_t k = 0; k < atom.kinds.size(); ++k) {
          QVERIFY2(atom.kinds[k] == 's' || atom.kinds[k] == 'd', qPrintable(name));
          if (atom.kinds[k] == 'd') doubles.insert(atom.neighbours[k]);
        }
        QVERIFY2(doubles.size() == 1, qPrintable(name + ": atom " + QString::number(number)));
        // The double bond is double at both of its atoms.
        const FileAtom& other = after.at(*doubles.begin());
        const auto back = std::find(other.neighbours.begin(), other.neighbours.end(), number);
        QVERIFY(back != other.neighbours.end());
        QCOMPARE(other.kinds[static_cast<std::size_t>(back - other.neighbours.begin())], 'd');
      }
    }
    QVERIFY(aromatic > 0);
  }

  // Without the Kekulé tick the tiled products' MOL2, CML and SD files have alternating bonds all the same,
  // while the HIN file keeps its aromatic letters and the LAMMPS data its aromatic bond type; with the tick,
  // the LAMMPS data alternates too.
  void moleculeFormatsAlternateWithoutTheTick() {
    for (const char* name : {"chbFormatMol2", "chbFormatCml", "chbFormatSdf", "chbFormatLmpdat"})
      ClickBox(Format(name));
    SetUpLattice();
    const QString reference = Reference();
    for (const bool ticked : {false, true}) {
      if (ticked) ClickBox(Child<QCheckBox>(*w_, "chbKekule"));
      Ok();
      for (const char* base : {"H481c6", "H481c8"}) {
        const QString name = QString::fromLatin1(base);
        QVERIFY2(ticked || ReadAll(name + ".hin") == ReadAll(reference + "/" + name + ".hin"), base);
        // 32 atoms, 48 bonds: 16 double and 32 single.
        const QStringList mol2 = QString::fromUtf8(ReadAll(name + ".mol2")).split('\n');
        QCOMPARE(mol2.filter(QRegularExpression("^ +\\d+ +\\d+ +\\d+ 2$")).size(), 16);
        QCOMPARE(mol2.filter(QRegularExpression("^ +\\d+ +\\d+ +\\d+ 1$")).size(), 32);
        const QString cml = QString::fromUtf8(ReadAll(name + ".cml"));
        QCOMPARE(cml.count("order=\"2\""), 16);
        QCOMPARE(cml.count("order=\"1\""), 32);
        const QStringList sdf = QString::fromUtf8(ReadAll(name + ".sdf")).split('\n');
        QVERIFY2(sdf.size() > 4 && sdf[3].endsWith("V2000"), base);
        QCOMPARE(sdf.filter(QRegularExpression("^[ \\d]{6}  2  0  0  0  0$")).size(), 16);
        QCOMPARE(sdf.filter(QRegularExpression("^[ \\d]{6}  1  0  0  0  0$")).size(), 32);
        const QString lammps = QString::fromUtf8(ReadAll(name + ".lmpdat"));
        QVERIFY2(lammps.contains(ticked ? "\n2 bond types  # 1 single, 2 double\n"
                                        : "\n1 bond types  # 1 aromatic\n"),
                 base);
      }
    }
  }

  // The batch's warnings go into the summary line, counted, and into its tooltip one a line after the
  // skipped products; no message box opens for them.
  void warningsAreCountedInTheSummary() {
    w_->warn_after_each_file = {"first warning", "second warning"};
    SetUpLattice();
    Ok();
    const qsizetype files = FilesIn(".").size();
    QVERIFY(files > 0);
    const QStringList lines = Summary()->text().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], QString("%1 warnings").arg(2 * files));
    QStringList expected;
    for (qsizetype k = 0; k < files; ++k)
      expected << "first warning"
               << "second warning";
    QCOMPARE(Summary()->toolTip(), expected.join('\n'));
    QVERIFY(dialogs_.shown.empty());

    // The next batch starts without them.
    w_->warn_after_each_file.clear();
    Ok();
    QCOMPARE(Summary()->text().split('\n').size(), 1);
    QCOMPARE(Summary()->toolTip(), QString());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::FormatsTest)
#include "test_formats.moc"
