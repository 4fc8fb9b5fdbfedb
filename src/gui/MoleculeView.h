// The 3-D view of one product: atoms as shaded spheres, bonds as cylinders, drawn by OpenGL 3.3 with the
// spheres and cylinders traced per pixel, so that the largest products (65,520 atoms) turn smoothly even
// on a software renderer. Left button rotates, right or middle pans, the wheel zooms, a double-click fits
// the molecule into the view. Single bonds are light grey, aromatic bonds amber with a dashed dark line
// down their middle; the second layer's atoms and bonds are lighter, the bonds between layers thin and
// dark grey.
#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QSize>
#include <QString>
#include <memory>

#include "gui/ViewGeometry.h"

namespace quarnel {

class MoleculeView : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit MoleculeView(QWidget* parent = nullptr);
  ~MoleculeView() override;

  // Shows this geometry (nullptr: nothing), fitted into the view.
  void SetModel(std::shared_ptr<const ViewGeometry> model);
  // Turns, pans and zooms so that the whole molecule fills the view.
  void Fit();
  void SetOrthographic(bool orthographic);
  bool Orthographic() const;

  // The view as it stands, rendered anew at `size` pixels, whatever the size: the same picture as the
  // widget's, scaled. A null image when OpenGL is not available or cannot draw it (no memory for it).
  QImage Render(QSize size);
  // The largest side Render draws in one piece; larger images are drawn in tiles. 0, the start: as large as
  // the GL allows (at most 4096 pixels). Tests set a small one to draw a small image in tiles.
  void SetTileLimit(int side);

  // The size the view asks for when its window opens: larger than its smallest, as the window's screen
  // allows.
  QSize sizeHint() const override { return {600, 450}; }

  // Whether an OpenGL context could be made; known once the widget has been shown (or Render was called).
  bool GlAvailable() const;
  // The time the last frame took to draw, in milliseconds (the GPU finished), 0 before the first.
  double LastFrameMilliseconds() const;
  // The time the model last took to go to the GPU (packed and uploaded), in milliseconds.
  double LastUploadMilliseconds() const;
  // Whether the last frame drew the bonds; false when the molecule was so small on the screen that its bonds
  // would be thinner than a pixel and the atoms alone were drawn. True before the first frame.
  bool LastFrameDetailed() const;
  // The pixels the last frame was drawn at: while the user turns, pans or zooms, fewer than the widget's,
  // the image stretched over it; a short pause or letting go of the button draws the view in full again.
  QSize LastFramePixels() const;

 signals:
  // No OpenGL context could be made; the text says why in one line. Emitted once.
  void GlUnavailable(const QString& why);

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void FitTo(QSize pixels);
  void Interacting();
  void Unavailable(const QString& why);

  struct Private;
  std::unique_ptr<Private> d_;
};

}  // namespace quarnel
