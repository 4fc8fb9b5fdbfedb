// The 3-D view of a product: what it draws (atom positions, the distinct bonds, colors by the ring sizes
// each atom sits on, the legend) checked against the molecule worked through here on its own; and the view
// itself drawing images. The drawing needs OpenGL 3.3: where no context can be made (no display, no
// driver), those tests skip.
#include <QMouseEvent>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "batch/Items.h"
#include "batch/Preview.h"
#include "gui/MoleculeView.h"
#include "gui/ViewGeometry.h"
#include "lattice/Faces.h"
#include "lattice/Lattice.h"
#include "support/GuiTestMain.h"

namespace quarnel::testing {

namespace {

enum class Tiling { Square, C6, C7, C8 };

// One torus layer as the batch builds it (torus radius 3).
struct Layer {
  AtomPositions points;
  IndexGrid grid;
  BondTable bonds;
  Layer(std::uint16_t c, std::uint16_t n, double tube_radius, Tiling tiling) {
    NullProgressSink quiet;
    EmbedTorus(c, n, points, 3, tube_radius, quiet);
    BuildIndexGrid(points, grid, quiet);
    BuildSquareNet(points, grid, bonds, quiet);
    Outcome outcome = Outcome::Ok;
    if (tiling == Tiling::C6) TileC6H(points, grid, bonds, outcome, quiet);
    if (tiling == Tiling::C7) TileC7H(c / 4, points, grid, bonds, outcome, quiet);
    if (tiling == Tiling::C8) TileC8H(points, grid, bonds, outcome, quiet);
  }
};

MolecularGraph Torus(std::uint16_t c, std::uint16_t n, int layers, Tiling tiling) {
  const Surface surface{Surface::Kind::Torus, 3, c, n};
  const Layer first(c, n, 1, tiling);
  if (layers == 1) return OneLayerGraph(first.points, first.bonds, tiling != Tiling::Square, surface);
  const Layer second(c, n, 0.5, tiling);
  return TwoLayerGraph(first.points, first.bonds, second.points, second.bonds, surface);
}

std::shared_ptr<const ViewGeometry> Geometry(const MolecularGraph& graph) {
  return std::make_shared<const ViewGeometry>(BuildViewGeometry(graph, TraceFaces(graph)));
}

bool Near(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max(1.0f, std::abs(b)); }
bool Near(Rgb a, Rgb b) { return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b); }

float Luminance(Rgb c) { return 0.30f * c.r + 0.59f * c.g + 0.11f * c.b; }
float Saturation(Rgb c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi - lo;
}

int DistinctColors(const QImage& image) {
  QSet<QRgb> colors;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colors.insert(image.pixel(x, y));
  return static_cast<int>(colors.size());
}

// How far two images of one size are apart: the share of pixels whose colors differ by more than a faint
// edge does in any channel, and the mean difference over every channel, 0 to 255.
struct ImageDistance {
  double far_pixels = 0;
  double mean = 0;
};

ImageDistance Distance(const QImage& a, const QImage& b) {
  ImageDistance d;
  double sum = 0;
  qint64 far = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      const int dr = std::abs(p.red() - q.red()), dg = std::abs(p.green() - q.green()),
                db = std::abs(p.blue() - q.blue());
      sum += dr + dg + db;
      if (std::max({dr, dg, db}) > 64) ++far;
    }
  const double pixels = static_cast<double>(a.width()) * a.height();
  d.far_pixels = static_cast<double>(far) / pixels;
  d.mean = sum / (3 * pixels);
  return d;
}

}  // namespace

class MoleculeViewTest : public QObject {
  Q_OBJECT

 private:
  // Renders once; skips the test when this machine has no OpenGL 3.3 context for the view.
  bool Ready(MoleculeView& view) {
    QString why;
    connect(&view, &MoleculeView::GlUnavailable, this, [&why](const QString& text) { why = text; });
    view.Render(QSize(8, 8));
    if (!view.GlAvailable()) {
      QTest::qSkip(qPrintable("no OpenGL 3.3 context can be made here (" + why + ")"), __FILE__, __LINE__);
      return false;
    }
    return true;
  }

  // Colors by the ring sizes of each atom, the second layer tinted, and the legend counting them: one row
  // per color, listing every set of ring sizes of that color, in ascending order, the atoms on no ring last.
  void CheckColorsAndLegend(const MolecularGraph& graph, const FaceCensus& faces, const ViewGeometry& view) {
    std::map<std::vector<std::uint32_t>, std::uint32_t> count;
    std::map<std::vector<std::uint32_t>, Rgb> color;
    for (std::size_t k = 0; k < graph.atoms.size(); ++k) {
      std::vector<std::uint32_t> sizes = faces.atom_rings[k];
      std::sort(sizes.begin(), sizes.end());
      ++count[sizes];
      // The color of the size met most often; tied sizes mixed.
      std::map<std::uint32_t, int> times;
      int most = 0;
      for (std::uint32_t size : sizes) most = std::max(most, ++times[size]);
      Rgb mix{0, 0, 0};
      float tied = 0;
      for (const auto& [size, n] : times)
        if (n == most) {
          mix.r += RingColor(size).r, mix.g += RingColor(size).g, mix.b += RingColor(size).b;
          tied += 1;
        }
      if (tied > 0) mix = {mix.r / tied, mix.g / tied, mix.b / tied};
      if (sizes.empty()) mix = NoRingColor();
      color[sizes] = mix;
      const Rgb want_color = k < graph.layer_atoms ? mix : SecondLayerTint(mix);
      QVERIFY2(Near(Rgb{view.atoms[k].r, view.atoms[k].g, view.atoms[k].b}, want_color),
               qPrintable(QString("atom %1").arg(k + 1)));
    }
    struct Row {
      Rgb color;
      std::string label;
      std::uint32_t atoms;
    };
    std::vector<Row> rows;
    const auto add = [&](const std::vector<std::uint32_t>& sizes, std::uint32_t atoms) {
      std::string label;
      for (std::uint32_t size : sizes) label += (label.empty() ? "" : ", ") + std::to_string(size);
      if (sizes.empty()) label = "no";
      for (Row& row : rows)
        if (Near(row.color, color[sizes])) {
          row.label += " / " + label;
          row.atoms += atoms;
          return;
        }
      rows.push_back({color[sizes], label, atoms});
    };
    for (const auto& [sizes, atoms] : count)  // ascending, as the legend
      if (!sizes.empty()) add(sizes, atoms);
    if (count.count({}) != 0) add({}, count[{}]);
    QCOMPARE(view.legend.size(), rows.size());
    std::uint32_t total = 0;
    for (std::size_t entry = 0; entry < rows.size(); ++entry) {
      QCOMPARE(view.legend[entry].label, rows[entry].label + " rings");
      QCOMPARE(view.legend[entry].atoms, rows[entry].atoms);
      QVERIFY(Near(Rgb{view.legend[entry].r, view.legend[entry].g, view.legend[entry].b}, rows[entry].color));
      total += view.legend[entry].atoms;
    }
    QCOMPARE(total, static_cast<std::uint32_t>(graph.atoms.size()));
  }

 private slots:
  void GeometryFollowsTheMolecule_data() {
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("tiling");
    QTest::newRow("square net") << 6 << 10 << 1 << static_cast<int>(Tiling::Square);
    QTest::newRow("C6") << 8 << 20 << 1 << static_cast<int>(Tiling::C6);
    QTest::newRow("C7, two bands") << 8 << 20 << 1 << static_cast<int>(Tiling::C7);
    QTest::newRow("C8") << 8 << 20 << 1 << static_cast<int>(Tiling::C8);
    QTest::newRow("C6, two layers") << 8 << 12 << 2 << static_cast<int>(Tiling::C6);
    QTest::newRow("C7, two layers") << 8 << 20 << 2 << static_cast<int>(Tiling::C7);
  }

  void GeometryFollowsTheMolecule() {
    QFETCH(int, c);
    QFETCH(int, n);
    QFETCH(int, layers);
    QFETCH(int, tiling);
    const MolecularGraph graph = Torus(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(n), layers,
                                       static_cast<Tiling>(tiling));
    const FaceCensus faces = TraceFaces(graph);
    QCOMPARE(faces.degenerate, std::string());
    const ViewGeometry view = BuildViewGeometry(graph, faces);

    // The atoms where the molecule has them.
    QCOMPARE(view.atoms.size(), graph.atoms.size());
    for (std::size_t k = 0; k < graph.atoms.size(); ++k) {
      QVERIFY(Near(view.atoms[k].x, static_cast<float>(graph.atoms[k].x)));
      QVERIFY(Near(view.atoms[k].y, static_cast<float>(graph.atoms[k].y)));
      QVERIFY(Near(view.atoms[k].z, static_cast<float>(graph.atoms[k].z)));
    }

    // Each distinct bond once, with its ends and its kind.
    std::set<std::pair<std::uint32_t, std::uint32_t>> want;
    for (auto [a, b] : graph.bonds)
      if (a != b) want.insert({std::min(a, b), std::max(a, b)});
    std::set<std::pair<std::uint32_t, std::uint32_t>> got;
    double length = 0;
    for (const BondInstance& b : view.bonds) {
      QVERIFY(b.atom_a < b.atom_b);
      got.insert({b.atom_a, b.atom_b});
      const Point3D& p = graph.atoms[b.atom_a];
      const Point3D& q = graph.atoms[b.atom_b];
      QVERIFY(Near(b.ax, static_cast<float>(p.x)) && Near(b.ay, static_cast<float>(p.y)) &&
              Near(b.az, static_cast<float>(p.z)));
      QVERIFY(Near(b.bx, static_cast<float>(q.x)) && Near(b.by, static_cast<float>(q.y)) &&
              Near(b.bz, static_cast<float>(q.z)));
      const bool first_a = b.atom_a < graph.layer_atoms, first_b = b.atom_b < graph.layer_atoms;
      std::uint32_t flags = graph.aromatic ? kBondAromatic : 0u;
      if (first_a != first_b) flags |= kBondBetweenLayers;
      if (!first_a && !first_b) flags |= kBondSecondLayer;
      QCOMPARE(b.flags, flags);
      length += std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
    }
    QCOMPARE(view.bonds.size(), want.size());
    QVERIFY(got == want);
    QVERIFY(Near(view.bond_length, static_cast<float>(length / static_cast<double>(want.size()))));

    CheckColorsAndLegend(graph, faces, view);
    if (QTest::currentTestFailed()) return;

    // The centre of the box around the atoms, and the sphere around it.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const Point3D& p : graph.atoms) {
      const double xyz[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], xyz[k]), hi[k] = std::max(hi[k], xyz[k]);
    }
    double far = 0;
    for (const Point3D& p : graph.atoms)
      far = std::max(
          far, std::hypot(p.x - (lo[0] + hi[0]) / 2, p.y - (lo[1] + hi[1]) / 2, p.z - (lo[2] + hi[2]) / 2));
    for (int k = 0; k < 3; ++k) QVERIFY(Near(view.centre[k], static_cast<float>((lo[k] + hi[k]) / 2)));
    QVERIFY(Near(view.radius, static_cast<float>(far)));
  }

  // The legends of products whose ring sizes are known from their tilings.
  void LegendNamesTheRingSizes_data() {
    QTest::addColumn<int>("tiling");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("atoms");
    QTest::newRow("square net") << static_cast<int>(Tiling::Square) << QStringList{"4, 4, 4, 4 rings"}
                                << QList<int>{160};
    QTest::newRow("C6") << static_cast<int>(Tiling::C6) << QStringList{"6, 6, 6 rings"} << QList<int>{160};
    QTest::newRow("C8") << static_cast<int>(Tiling::C8) << QStringList{"4, 8, 8 rings"} << QList<int>{160};
    // 40 pentagons and 40 heptagons: 200 and 280 corners on 160 atoms of three rings each, so 40 atoms on
    // two pentagons and 120 on two heptagons.
    QTest::newRow("C7") << static_cast<int>(Tiling::C7) << QStringList{"5, 5, 7 rings", "5, 7, 7 rings"}
                        << QList<int>{40, 120};
  }

  void LegendNamesTheRingSizes() {
    QFETCH(int, tiling);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, atoms);
    const auto view = Geometry(Torus(8, 20, 1, static_cast<Tiling>(tiling)));
    QStringList got;
    QList<int> counts;
    for (const LegendEntry& e : view->legend) {
      got << QString::fromStdString(e.label);
      counts << static_cast<int>(e.atoms);
    }
    QCOMPARE(got, labels);
    QCOMPARE(counts, atoms);
  }

  // Products whose atoms sit on sets of ring sizes of one color, as the batch builds them: each color is one
  // row of the legend, naming every set (a tube's rims: atoms on one or two rings).
  void LegendRowsDifferInColor_data() {
    QTest::addColumn<int>("torus");
    QTest::addColumn<int>("tiling");  // -1: none
    QTest::addColumn<QString>("product");
    QTest::newRow("tube") << static_cast<int>(kTorusH) << -1 << "TU820.hin";
    QTest::newRow("hexagonal tube") << static_cast<int>(kTorusV) << static_cast<int>(kTilingC6)
                                    << "TUV820.hin";
    QTest::newRow("RV torus, C8") << static_cast<int>(kTorusRV) << static_cast<int>(kTilingC8)
                                  << "R1V8201c8.hin";
  }

  void LegendRowsDifferInColor() {
    QFETCH(int, torus);
    QFETCH(int, tiling);
    QFETCH(QString, product);
    GenParams params;
    params.c = 8;
    params.n = 20;
    Selection selection;
    selection.torus[static_cast<std::size_t>(torus)] = true;
    if (tiling >= 0) selection.tiling[static_cast<std::size_t>(tiling)] = true;
    selection.tube = true;
    const std::optional<MolecularGraph> graph = BuildPreview(params, selection, product.toStdString());
    QVERIFY(graph.has_value());
    const FaceCensus faces = TraceFaces(*graph);
    const ViewGeometry view = BuildViewGeometry(*graph, faces);
    for (std::size_t i = 0; i < view.legend.size(); ++i)
      for (std::size_t j = i + 1; j < view.legend.size(); ++j)
        QVERIFY2(!Near(Rgb{view.legend[i].r, view.legend[i].g, view.legend[i].b},
                       Rgb{view.legend[j].r, view.legend[j].g, view.legend[j].b}),
                 qPrintable(QString::fromStdString(view.legend[i].label + " and " + view.legend[j].label)));
    CheckColorsAndLegend(*graph, faces, view);
  }

  void RingColorsAreDistinctAndTheSecondLayerLighter() {
    const std::vector<Rgb> base = {RingColor(4), RingColor(5), RingColor(6), RingColor(7), RingColor(8)};
    for (std::size_t i = 0; i < base.size(); ++i)
      for (std::size_t j = i + 1; j < base.size(); ++j)
        QVERIFY(std::abs(base[i].r - base[j].r) + std::abs(base[i].g - base[j].g) +
                    std::abs(base[i].b - base[j].b) >
                0.3f);
    QVERIFY(RingColor(3) == RingColor(9));  // sizes other than 4 to 8 share one color
    for (Rgb c : base) {
      const Rgb tinted = SecondLayerTint(c);
      QVERIFY(Luminance(tinted) > Luminance(c));
      QVERIFY(Saturation(tinted) < Saturation(c));
    }
  }

  void NoRingCensusGivesOneNeutralColor() {
    // Two points around the tube: no ring census.
    const MolecularGraph graph = Torus(2, 8, 1, Tiling::Square);
    const FaceCensus faces = TraceFaces(graph);
    QCOMPARE(faces.degenerate, std::string("c or n below 3"));
    const ViewGeometry view = BuildViewGeometry(graph, faces);
    QCOMPARE(view.legend.size(), std::size_t{1});
    QCOMPARE(view.legend[0].label, std::string("no ring census: c or n below 3"));
    QCOMPARE(view.legend[0].atoms, static_cast<std::uint32_t>(graph.atoms.size()));
    for (const AtomInstance& a : view.atoms) QVERIFY(Near(Rgb{a.r, a.g, a.b}, NoRingColor()));
  }

  void RenderDrawsTheMoleculeAtTheSizeAsked() {
    MoleculeView view;
    if (!Ready(view)) return;
    view.SetModel(Geometry(Torus(8, 20, 1, Tiling::C6)));
    const QImage image = view.Render(QSize(320, 240));
    QCOMPARE(image.size(), QSize(320, 240));
    QVERIFY(DistinctColors(image) > 2);
    QVERIFY(view.LastFrameMilliseconds() > 0);
    // An atom of 6-rings colors the middle of the torus's near side: green over red and blue.
    int greenish = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        if (p.green() > p.red() + 20 && p.green() > p.blue() + 10) ++greenish;
      }
    QVERIFY2(greenish > 1000, qPrintable(QString::number(greenish)));
    // Near enough for its bonds: drawn with them.
    QVERIFY(view.LastFrameDetailed());
  }

  void TheLargestProductRenders() {
    MoleculeView view;
    if (!Ready(view)) return;
    view.SetModel(Geometry(Torus(180, 182, 2, Tiling::C6)));
    const QImage image = view.Render(QSize(320, 240));
    QCOMPARE(image.size(), QSize(320, 240));
    QVERIFY(DistinctColors(image) > 50);
  }

  // From afar the 65,520 atoms are drawn alone, their bonds thinner than a pixel: still a shaded torus,
  // its hole showing the background. Zoomed in far, the bonds come back; fitted again, they go.
  void TheLargestProductFromAfarIsDrawnAsAtoms() {
    MoleculeView view;
    if (!Ready(view)) return;
    const QSize size(320, 240);
    const QImage background = view.Render(size);
    const auto model = Geometry(Torus(180, 182, 2, Tiling::C6));
    view.resize(size);
    view.SetModel(model);
    const QImage far = view.Render(size);
    QVERIFY(!view.LastFrameDetailed());
    QCOMPARE(far.size(), size);
    QVERIFY(DistinctColors(far) > 50);
    // The torus covers a good part of the view, and its atoms are green (6-rings), shaded: light and dark.
    int covered = 0, light = 0, dark = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        if (far.pixel(x, y) == background.pixel(x, y)) continue;
        ++covered;
        const QColor p = far.pixelColor(x, y);
        if (p.green() > p.red() + 10 && p.green() > p.blue()) (p.green() > 150 ? light : dark) += 1;
      }
    const int all = size.width() * size.height();
    QVERIFY2(covered > all / 3 && covered < all * 9 / 10, qPrintable(QString::number(covered)));
    QVERIFY2(light > all / 50 && dark > all / 50, qPrintable(QString("%1 %2").arg(light).arg(dark)));
    // The hole: the middle of the torus as the fitted view turns it (its axis leaning towards the viewer)
    // shows the background.
    const QPoint hole(size.width() / 2, size.height() * 9 / 20);
    QCOMPARE(far.pixel(hole), background.pixel(hole));
    // The left and right ends of the torus are drawn.
    QVERIFY(far.pixel(size.width() / 20, size.height() / 2) !=
            background.pixel(size.width() / 20, size.height() / 2));
    QVERIFY(far.pixel(size.width() * 19 / 20, size.height() / 2) !=
            background.pixel(size.width() * 19 / 20, size.height() / 2));

    // Zoomed in far (the wheel, over the middle): the bonds are drawn.
    for (int k = 0; k < 16; ++k) {
      QWheelEvent wheel(QPointF(160, 120), QPointF(160, 120), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&view, &wheel);
    }
    const QImage near = view.Render(size);
    QVERIFY(view.LastFrameDetailed());
    QVERIFY(near != far);
    QVERIFY(DistinctColors(near) > 50);
    // The bonds are grey: many drawn pixels that are not of the atoms' green, which the atoms-only view has
    // next to none of.
    auto bonds = [&background](const QImage& image) {
      int count = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixel(x, y) == background.pixel(x, y)) continue;
          const QColor p = image.pixelColor(x, y);
          if (p.green() <= std::max(p.red(), p.blue()) + 2) ++count;
        }
      return count;
    };
    QVERIFY2(bonds(near) > 500 && bonds(far) < 100,
             qPrintable(QString("%1 near, %2 far").arg(bonds(near)).arg(bonds(far))));
    view.Fit();
    QCOMPARE(view.Render(size), far);
    QVERIFY(!view.LastFrameDetailed());
  }

  // While the user drags, the shown view of the largest product draws at reduced size (unless its full
  // frame is already quick); letting go, or pausing, draws it in full again.
  void TheShownViewDrawsInFullOnceTheUserLetsGo() {
    MoleculeView view;
    QString why;
    connect(&view, &MoleculeView::GlUnavailable, this, [&why](const QString& text) { why = text; });
    view.resize(320, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.GlAvailable() || !why.isEmpty());
    if (!view.GlAvailable()) QSKIP("no OpenGL 3.3 context for the window here");
    const qreal ratio = view.devicePixelRatioF();
    const QSize full(static_cast<int>(320 * ratio), static_cast<int>(240 * ratio));
    view.SetModel(Geometry(Torus(180, 182, 2, Tiling::C6)));
    QTRY_VERIFY(view.LastFrameMilliseconds() > 0 && view.LastFramePixels() == full);
    QTest::qWait(50);
    const double still_ms = view.LastFrameMilliseconds();

    auto move = [&view](QPointF to, Qt::MouseButtons buttons) {
      QMouseEvent event(QEvent::MouseMove, to, to, Qt::NoButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(&view, &event);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(160, 120), QPointF(160, 120), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    move(QPointF(170, 125), Qt::LeftButton);
    QTRY_VERIFY2(view.LastFramePixels().width() <= full.width() / 2 || still_ms < 8,
                 qPrintable(QString("%1 px at %2 ms").arg(view.LastFramePixels().width()).arg(still_ms)));
    // Held still: after a short pause, the full view.
    QTRY_COMPARE(view.LastFramePixels(), full);
    move(QPointF(185, 130), Qt::LeftButton);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(185, 130), QPointF(185, 130), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    QTRY_COMPARE(view.LastFramePixels(), full);
    // The full frame is what Render draws of the same camera at the same size.
    const QImage shown = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), full);
    QCOMPARE(shown, view.Render(full));
  }

  void FitAndProjectionChangeTheImage() {
    MoleculeView view;
    if (!Ready(view)) return;
    view.resize(320, 240);
    view.SetModel(Geometry(Torus(8, 20, 2, Tiling::C7)));
    const QSize size(320, 240);
    const QImage fitted = view.Render(size);

    view.SetOrthographic(true);
    QVERIFY(view.Orthographic());
    const QImage orthographic = view.Render(size);
    QVERIFY(orthographic != fitted);
    view.SetOrthographic(false);
    QCOMPARE(view.Render(size), fitted);

    // A drag with the left button turns the molecule; a double-click fits it again.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(160, 120), QPointF(160, 120), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(220, 90), QPointF(220, 90), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(220, 90), QPointF(220, 90), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &move);
    QApplication::sendEvent(&view, &release);
    const QImage turned = view.Render(size);
    QVERIFY(turned != fitted);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &twice);
    QCOMPARE(view.Render(size), fitted);

    // The wheel zooms in; Fit undoes it.
    QWheelEvent wheel(QPointF(160, 120), QPointF(160, 120), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    QVERIFY(view.Render(size) != fitted);
    view.Fit();
    QCOMPARE(view.Render(size), fitted);
  }

  // An image of any size the pane's boxes take is the picture of a small one, scaled: every atom and bond
  // whole, however large the atoms grow on it (larger than the GL's points, they are drawn as triangles)
  // and whether it is drawn in one piece or, beyond what the GL draws at once, in tiles put together.
  void LargeImagesAreTheSmallPictureScaled_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("orthographic");
    QTest::addColumn<int>("tile");  // the largest tile; 0: the GL's own limit
    QTest::newRow("perspective, large atoms") << QSize(2400, 1800) << false << 0;
    QTest::newRow("orthographic, large atoms") << QSize(2400, 1800) << true << 0;
    QTest::newRow("perspective, large atoms in tiles") << QSize(2400, 1800) << false << 700;
    QTest::newRow("orthographic, points in tiles") << QSize(960, 720) << true << 150;
  }

  void LargeImagesAreTheSmallPictureScaled() {
    QFETCH(QSize, size);
    QFETCH(bool, orthographic);
    QFETCH(int, tile);
    MoleculeView view;
    if (!Ready(view)) return;
    view.SetModel(Geometry(Torus(8, 20, 1, Tiling::C6)));
    view.SetOrthographic(orthographic);
    const QSize small(320, 240);
    const QImage expected = view.Render(small);
    QVERIFY(view.LastFrameDetailed());
    view.SetTileLimit(tile);
    const QImage large = view.Render(size);
    QCOMPARE(large.size(), size);
    QVERIFY(view.LastFrameDetailed());
    const ImageDistance d =
        Distance(large.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), expected);
    QVERIFY2(
        d.far_pixels < 0.05 && d.mean < 8,
        qPrintable(
            QString("%1% of the pixels far apart, %2 apart on average").arg(100 * d.far_pixels).arg(d.mean)));
    // In tiles or in one piece, the same image.
    if (tile > 0) {
      view.SetTileLimit(0);
      const ImageDistance whole = Distance(large, view.Render(size));
      QVERIFY2(whole.far_pixels < 0.001, qPrintable(QString::number(whole.far_pixels)));
    }
  }

  void WithoutAModelOnlyTheBackgroundIsDrawn() {
    MoleculeView view;
    if (!Ready(view)) return;
    const QImage empty = view.Render(QSize(64, 48));
    QCOMPARE(empty.size(), QSize(64, 48));
    // Every row is one color: the background's gradient, nothing on it.
    for (int y = 0; y < empty.height(); ++y)
      for (int x = 1; x < empty.width(); ++x) QCOMPARE(empty.pixel(x, y), empty.pixel(0, y));
    view.SetModel(Geometry(Torus(8, 20, 1, Tiling::C6)));
    view.SetModel(nullptr);
    QCOMPARE(view.Render(QSize(64, 48)), empty);
  }

  void TheShownWidgetDrawsOrSaysWhyNot() {
    MoleculeView view;
    QString why;
    connect(&view, &MoleculeView::GlUnavailable, this, [&why](const QString& text) { why = text; });
    view.resize(200, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetModel(Geometry(Torus(8, 20, 1, Tiling::C6)));
    view.update();
    QTRY_VERIFY(view.LastFrameMilliseconds() > 0 || !why.isEmpty());
    if (!view.GlAvailable()) QVERIFY(!why.isEmpty());
  }
};

}  // namespace quarnel::testing

QUARNEL_GUI_TEST_MAIN(quarnel::testing::MoleculeViewTest)
#include "test_molecule_view.moc"
