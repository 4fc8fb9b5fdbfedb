// The preview pane of the main window: the products the batch of the current values and ticks would make,
// and the selected one in a 3-D view, built in memory exactly as the batch writes it. The molecule, its faces
// and what the view draws of it are made on a thread of the pane's own, so that typing never waits for
// them; a build whose values changed on the way is cancelled. Under the view: the atom and bond counts with
// the chirality of a hexagonal product, the shortest, mean and longest bond, the legend of the atom colors,
// and buttons to fit the view, switch the projection, save the view as a PNG image and open the product's
// written file in a molecule viewer found on the PATH.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/Output.h"
#include "batch/Params.h"
#include "gui/ResultsWindow.h"
#include "gui/ViewGeometry.h"
#include "platform/Dialogs.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace quarnel {

class MoleculeView;
class PreviewBuilder;

// The shortest, mean and longest bond of a molecule; all 0 when it has no bond.
struct BondLengths {
  double min = 0, mean = 0, max = 0;
};

// What a build that relaxed found: whether the atoms are the relaxed ones, and the warnings of the
// relaxation (one a line) as the batch gives them.
struct RelaxNote {
  bool relaxed = false;
  std::string warnings;
};

class PreviewPane : public QWidget {
  Q_OBJECT

 public:
  // Runs the save dialog of the image and gives the chosen file name, or nothing when the user cancels.
  using SaveChooser = ResultsWindow::SaveChooser;

  // A viewer the pane can open a file in: its name for the user and the program found on the PATH.
  struct Viewer {
    QString name;
    QString program;
  };

  explicit PreviewPane(Dialogs& dialogs, QWidget* parent = nullptr);
  // Cancels the build that runs and waits for the pane's thread.
  ~PreviewPane() override;

  PreviewPane(const PreviewPane&) = delete;
  PreviewPane& operator=(const PreviewPane&) = delete;

  // Lists the products of the batch of these values and ticks and builds the selected one anew; a product
  // still in the list stays selected, and at other sizes the same kind of product is (the one the same
  // step of the batch makes); otherwise the first one the batch writes is.
  void ShowPlan(const GenParams& params, const Selection& selection);
  // The values in the window's boxes are not all numbers: the list and the view stay as they are.
  void ShowWaiting();
  // Stops the build that runs, as when the pane is hidden; the next ShowPlan starts anew.
  void Pause();
  // The folder the batch writes into; and after a batch, the files in it may have changed.
  void SetFolder(const QString& folder);
  void FilesChanged();

  // The mean bond length the batch scales every product to (\u00c5), or none for the lattice's own scale:
  // the bond line under the view reads the lengths the files will hold.
  void SetBondLength(std::optional<double> length);
  // Where the batch's files put the atoms: its geometry, its relaxation and its bond length. The next
  // build (ShowPlan) makes the product there: the lattice's own geometry at that bond length. When the
  // output relaxes, the pane shows its Relax button, which relaxes the model shown on LAMMPS on one
  // process, with a gauge and a Cancel of its own (a new build stops the relaxation too).
  void SetPositions(const OutputChoice& output);

  // Puts another way of choosing the image's file in the place of the save dialog (tests answer it).
  void SetSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }

  // The pane's controls that take the focus, in their tab order.
  std::vector<QWidget*> TabChain() const;

  // What the view shows: the model and the name of its product; none before the first model.
  std::shared_ptr<const ViewGeometry> Model() const { return model_; }
  const QString& ModelName() const { return model_name_; }
  // Whether a build runs or waits to run; whether that build relaxes; whether the model shown is what the
  // relaxation made of it (the lattice's geometry still for a product no carbon potential describes).
  bool Building() const { return building_; }
  bool Relaxing() const { return relaxing_; }
  bool ModelRelaxed() const { return model_relaxed_; }

  // The viewers found on the PATH, in the order they are offered: Jmol, then Avogadro.
  static std::vector<Viewer> FindViewers();

 signals:
  // The plan's products are in the list.
  void PlanShown();
  // The model of the selected product is in the view (and its counts and legend under it).
  void ModelShown(const QString& name);

 private:
  void BuildControls();
  // The selected product's name, or empty.
  std::string Selected() const;
  // Starts building the selected product (or clears the view when none is).
  void BuildSelected();
  // What the pane's thread made, on the window's thread.
  void OnBuilt(std::uint64_t generation, const QString& name, std::shared_ptr<const ViewGeometry> model,
               BondLengths bonds, const QString& chirality, const RelaxNote& relax, const QString& error);
  // The chirality is its text ("(8,0)"), or empty for a product not all on hexagons.
  void ShowModel(const QString& name, std::shared_ptr<const ViewGeometry> model, BondLengths bonds = {},
                 const QString& chirality = {});
  void ShowLegend(const ViewGeometry* model);
  void ShowBondLengths();
  // No 3-D view: the one line that says why, in the view's place.
  void ShowGlUnavailable(const QString& why);
  void UpdateButtons();
  // Relaxes the model shown, on one process; stops that relaxation, the lattice's geometry kept in view.
  void RelaxShown();
  void CancelRelax();
  // The line under the Relax button; the gauge back to 0 unless a relaxation runs.
  void ShowRelaxState(const QString& text);
  void SaveImage();
  void OpenInViewer();

  Dialogs& dialogs_;
  // The products in the list, as the plan gives them, and the step of the plan that makes each one.
  QListWidget* products = nullptr;
  std::vector<std::string> steps_;
  QStackedWidget* viewArea = nullptr;
  MoleculeView* view = nullptr;
  QLabel* noGl = nullptr;
  QLabel* counts = nullptr;
  QLabel* bondLengths = nullptr;
  QListWidget* legend = nullptr;
  QPushButton* fitButton = nullptr;
  QCheckBox* orthographicBox = nullptr;
  QPushButton* saveButton = nullptr;
  QSpinBox* imageWidth = nullptr;
  QSpinBox* imageHeight = nullptr;
  QPushButton* openButton = nullptr;
  QWidget* relaxRow = nullptr;
  QPushButton* relaxButton = nullptr;
  QProgressBar* relaxGauge = nullptr;
  QPushButton* cancelRelaxButton = nullptr;
  QLabel* relaxState = nullptr;
  QFileDialog* saveDialog = nullptr;

  SaveChooser chooser_;
  QString folder_;
  // The values and ticks of the list's plan.
  GenParams params_;
  Selection selection_;
  // Each build has a number; only the newest one's model is shown.
  std::uint64_t generation_ = 0;
  bool building_ = false;
  bool relaxing_ = false;
  std::shared_ptr<const ViewGeometry> model_;
  // The bond lengths of the model's molecule as built, before any scaling.
  BondLengths model_bonds_;
  QString model_chirality_;
  bool model_relaxed_ = false;
  std::optional<double> bond_length_;
  // The output whose positions the builds take (none: the grid's, which the bond length scales), whether
  // the build that runs takes them, and whether the model's molecule has them.
  std::optional<OutputChoice> positions_;
  bool building_at_file_scale_ = false;
  bool model_at_file_scale_ = false;
  QString model_name_;
  std::unique_ptr<PreviewBuilder> builder_;
};

}  // namespace quarnel
