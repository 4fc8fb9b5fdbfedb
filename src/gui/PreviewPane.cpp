#include "gui/PreviewPane.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "batch/Batch.h"
#include "batch/Plan.h"
#include "batch/Preview.h"
#include "gui/MoleculeView.h"
#include "lattice/Checks.h"
#include "lattice/Faces.h"
#include "lattice/LatticeGeometry.h"
#include "output/SafeFile.h"
#include "platform/ErrorReport.h"
#include "platform/Messages.h"

namespace quarnel {

// Builds one product after another on a thread of its own: the molecule as the batch writes it, its faces and
// what the view draws of it. A new request cancels the build that runs and replaces the one that waits, so
// that only the newest values are ever built to the end. Destroying the builder cancels it and waits for its
// thread.
class PreviewBuilder {
 public:
  struct Request {
    std::uint64_t generation = 0;
    GenParams params;
    Selection selection;
    std::string name;
    // Where the atoms go, when not on the grid: the lattice's own geometry, relaxed or not. A relaxation
    // tells its progress as it goes.
    std::optional<OutputChoice> output;
  };
  // Called on the builder's thread as a relaxation of the build `generation` progresses (0..100, the
  // minimizer's steps of its running stage).
  using Progress = std::function<void(std::uint64_t generation, int percent)>;
  // Called on the builder's thread with the model of a build that was not cancelled (none when the batch
  // writes no such product), the bond lengths of its molecule and its chirality ("(8,0)", empty when it
  // has none), or with the text of the error that stopped it.
  using Done = std::function<void(
      std::uint64_t generation, const std::string& name, std::shared_ptr<const ViewGeometry> model,
      BondLengths bonds, const std::string& chirality, const RelaxNote& relax, const std::string& error)>;

  PreviewBuilder(Done done, Progress progress)
      : done_(std::move(done)), progress_(std::move(progress)), thread_([this] { Run(); }) {}

  ~PreviewBuilder() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      pending_.reset();
      if (running_) running_->store(true);
    }
    wake_.notify_all();
    thread_.join();
  }

  PreviewBuilder(const PreviewBuilder&) = delete;
  PreviewBuilder& operator=(const PreviewBuilder&) = delete;

  void Build(Request request) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (running_) running_->store(true);
      pending_ = std::move(request);
    }
    wake_.notify_all();
  }

  void Cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (running_) running_->store(true);
    pending_.reset();
  }

 private:
  void Run() {
    for (;;) {
      Request request;
      std::shared_ptr<std::atomic<bool>> cancel;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
        if (stop_) return;
        request = std::move(*pending_);
        pending_.reset();
        cancel = std::make_shared<std::atomic<bool>>(false);
        running_ = cancel;
      }
      std::shared_ptr<const ViewGeometry> model;
      BondLengths bonds;
      std::string chirality;
      std::string error;
      // The relaxation's steps go to the pane; its cancel is the build's.
      ProgressWatch watch(
          *cancel, [this, generation = request.generation](int percent) { progress_(generation, percent); });
      const bool relaxes = request.output && request.output->relax;
      if (relaxes) request.output->relax_watch = &watch;
      WarningKeeper warnings;
      RelaxNote relax;
      try {
        std::optional<MolecularGraph> graph =
            BuildPreview(request.params, request.selection, request.name, cancel.get(),
                         request.output ? &*request.output : nullptr, relaxes ? &warnings : nullptr);
        if (graph && relaxes) relax = {graph->relaxed.has_value(), warnings.text};
        if (graph && !cancel->load()) {
          if (const std::optional<ChiralIndices> indices = Chirality(*graph))
            chirality = ChiralityText(*indices);
          const FaceCensus faces = TraceFaces(*graph);
          if (!cancel->load()) model = std::make_shared<const ViewGeometry>(BuildViewGeometry(*graph, faces));
          if (!cancel->load()) {
            const ProductChecks checks = CheckProduct(*graph);
            bonds = {checks.bond_min, checks.bond_mean, checks.bond_max};
          }
        }
      } catch (...) {
        error = ErrorText(std::current_exception());
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_.reset();
      }
      if (!cancel->load())
        done_(request.generation, request.name, std::move(model), bonds, chirality, relax, error);
    }
  }

  // The warnings of a relaxing build, one a line, as the batch gives them.
  class WarningKeeper final : public BatchHost {
   public:
    void ShowMessage(const std::string& /*text*/) override {}
    void OpenResults() override {}
    void Warning(const std::string& line) override { text += (text.empty() ? "" : "\n") + line; }
    std::string text;
  };

  // A relaxation's watch: its steps told, stopped with the build.
  class ProgressWatch final : public RelaxWatch {
   public:
    ProgressWatch(const std::atomic<bool>& cancel, std::function<void(int)> told)
        : cancel_(cancel), told_(std::move(told)) {}
    void Progress(int percent) override { told_(percent); }
    bool Cancelled() override { return cancel_.load(); }

   private:
    const std::atomic<bool>& cancel_;
    std::function<void(int)> told_;
  };

  Done done_;
  Progress progress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> pending_;
  // The cancel flag of the build that runs.
  std::shared_ptr<std::atomic<bool>> running_;
  bool stop_ = false;
  std::thread thread_;
};

namespace {

// The view takes the room the window gives the pane, down to its smallest size; an image is at first of the
// size the view had when the window was of a fixed size.
constexpr int kViewWidth = 440;
constexpr int kViewHeight = 340;
constexpr QSize kSmallestView(320, 240);
// The legend's entries, side by side as far as the pane's width allows.
constexpr int kLegendEntryWidth = kViewWidth / 2 - 8;
constexpr int kMaxImageSide = 8192;

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Why no 3-D view can be drawn here, or empty when an OpenGL context can be made and made current.
QString GlProblem() {
  QOpenGLContext context;
  QOffscreenSurface surface;
  if (context.create()) {
    surface.setFormat(context.format());
    surface.create();
    if (surface.isValid() && context.makeCurrent(&surface)) {
      context.doneCurrent();
      return {};
    }
  }
  return Utf8(kPreviewNoGlContext).arg(QGuiApplication::platformName());
}

std::optional<std::string> RunDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QSpinBox* MakeSide(const char* name, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(1, kMaxImageSide);
  box->setValue(value);
  box->setSuffix(QStringLiteral(" px"));
  return box;
}

// A square of the legend's color.
QIcon Swatch(float r, float g, float b) {
  QPixmap pixmap(14, 14);
  pixmap.fill(QColor::fromRgbF(r, g, b));
  return QIcon(pixmap);
}

}  // namespace

PreviewPane::PreviewPane(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), chooser_(&RunDialog) {
  setObjectName("PreviewPane");
  BuildControls();
  builder_ = std::make_unique<PreviewBuilder>(
      [this](std::uint64_t generation, const std::string& name, std::shared_ptr<const ViewGeometry> model,
             BondLengths bonds, const std::string& chirality, const RelaxNote& relax,
             const std::string& error) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, name = Utf8(name), model = std::move(model), bonds,
             chirality = Utf8(chirality), relax,
             error = Utf8(error)] { OnBuilt(generation, name, model, bonds, chirality, relax, error); },
            Qt::QueuedConnection);
      },
      [this](std::uint64_t generation, int percent) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, percent] {
              if (generation == generation_ && relaxing_) relaxGauge->setValue(percent);
            },
            Qt::QueuedConnection);
      });
  UpdateButtons();
}

PreviewPane::~PreviewPane() {
  // Nothing the thread posts arrives after it has stopped: the pane's queued calls go with the pane.
  builder_.reset();
}

void PreviewPane::BuildControls() {
  auto* productsLabel = new QLabel(QStringLiteral("Products"), this);
  productsLabel->setObjectName("lbProducts");
  products = new QListWidget(this);
  products->setObjectName("lwProducts");
  products->setSelectionMode(QAbstractItemView::SingleSelection);
  products->setFixedWidth(180);
  productsLabel->setBuddy(products);
  auto* list = new QVBoxLayout;
  list->setSpacing(2);
  list->addWidget(productsLabel);
  list->addWidget(products, 1);

  // The view, or in its place the line that says why there is none.
  viewArea = new QStackedWidget(this);
  viewArea->setObjectName("swView");
  viewArea->setMinimumSize(kSmallestView);
  viewArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  noGl = new QLabel(viewArea);
  noGl->setObjectName("stNoGl");
  noGl->setAlignment(Qt::AlignCenter);
  noGl->setWordWrap(true);
  noGl->setTextFormat(Qt::PlainText);
  viewArea->addWidget(noGl);
  const QString problem = GlProblem();
  if (problem.isEmpty()) {
    view = new MoleculeView(viewArea);
    view->setObjectName("mvPreview");
    viewArea->addWidget(view);
    viewArea->setCurrentWidget(view);
    connect(view, &MoleculeView::GlUnavailable, this, &PreviewPane::ShowGlUnavailable);
  } else {
    ShowGlUnavailable(problem);
  }

  counts = new QLabel(this);
  counts->setObjectName("stCounts");
  counts->setTextFormat(Qt::PlainText);
  // As wide as the view, whatever it says: a long line is cut at the pane's border.
  counts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  counts->setMinimumHeight(counts->fontMetrics().lineSpacing());
  bondLengths = new QLabel(this);
  bondLengths->setObjectName("stBondLengths");
  bondLengths->setTextFormat(Qt::PlainText);
  bondLengths->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bondLengths->setMinimumHeight(bondLengths->fontMetrics().lineSpacing());

  // The colors of the atoms, as many to a line as the pane's width holds; the legend's height does not
  // change the window's.
  legend = new QListWidget(this);
  legend->setObjectName("lwLegend");
  legend->setFocusPolicy(Qt::NoFocus);
  legend->setSelectionMode(QAbstractItemView::NoSelection);
  legend->setFlow(QListView::LeftToRight);
  legend->setWrapping(true);
  legend->setResizeMode(QListView::Adjust);
  legend->setGridSize(QSize(kLegendEntryWidth, legend->fontMetrics().lineSpacing() + 6));
  legend->setFixedHeight(3 * (legend->fontMetrics().lineSpacing() + 6) + 6);
  legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  fitButton = MakeButton("btFit", QStringLiteral("Fit"), this);
  orthographicBox = new QCheckBox(QStringLiteral("Orthographic"), this);
  orthographicBox->setObjectName("chbOrthographic");
  openButton = MakeButton("btOpenIn", QStringLiteral("Open in\u2026"), this);
  saveButton = MakeButton("btSaveImage", QStringLiteral("Save image\u2026"), this);
  imageWidth = MakeSide("seImageWidth", kViewWidth, this);
  imageHeight = MakeSide("seImageHeight", kViewHeight, this);
  auto* times = new QLabel(QStringLiteral("\u00d7"), this);

  // The relaxation of the product shown, when the files are relaxed: asked for, on one process, with its
  // own gauge and Cancel.
  relaxButton = MakeButton("btRelaxPreview", Utf8(kPreviewRelax), this);
  relaxGauge = new QProgressBar(this);
  relaxGauge->setObjectName("pbRelaxPreview");
  relaxGauge->setRange(0, 100);
  relaxGauge->setValue(0);
  cancelRelaxButton = MakeButton("btCancelPreviewRelax", Utf8(kPreviewCancelRelax), this);
  relaxState = new QLabel(this);
  relaxState->setObjectName("stRelaxState");
  relaxState->setTextFormat(Qt::PlainText);
  // A verdict of several warnings takes as many lines as it needs, rather than being cut at the pane's edge.
  relaxState->setWordWrap(true);
  relaxState->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  relaxRow = new QWidget(this);
  relaxRow->setObjectName("wRelaxPreview");
  auto* relaxLine = new QHBoxLayout(relaxRow);
  relaxLine->setContentsMargins(0, 0, 0, 0);
  relaxLine->addWidget(relaxButton);
  relaxLine->addWidget(relaxGauge, 1);
  relaxLine->addWidget(cancelRelaxButton);
  auto* relaxPanel = new QVBoxLayout;
  relaxPanel->setSpacing(2);
  relaxPanel->addWidget(relaxRow);
  relaxPanel->addWidget(relaxState);
  relaxRow->setVisible(false);
  relaxState->setVisible(false);

  auto* viewButtons = new QHBoxLayout;
  viewButtons->addWidget(fitButton);
  viewButtons->addWidget(orthographicBox);
  viewButtons->addStretch();
  viewButtons->addWidget(openButton);
  auto* imageButtons = new QHBoxLayout;
  imageButtons->addWidget(saveButton);
  imageButtons->addWidget(imageWidth);
  imageButtons->addWidget(times);
  imageButtons->addWidget(imageHeight);
  imageButtons->addStretch();

  // The view takes every pixel the window gives the pane.
  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  right->addWidget(viewArea, 1);
  right->addWidget(counts);
  right->addWidget(bondLengths);
  right->addWidget(legend);
  right->addLayout(relaxPanel);
  right->addLayout(viewButtons);
  right->addLayout(imageButtons);

  auto* pane = new QHBoxLayout(this);
  pane->setContentsMargins(0, 16, 12, 8);
  pane->setSpacing(12);
  pane->addLayout(list);
  pane->addLayout(right, 1);

  saveDialog = new QFileDialog(this);
  saveDialog->setObjectName("SaveImageDialog");
  saveDialog->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog->setNameFilters({QStringLiteral("PNG image (*.png)")});
  saveDialog->setDefaultSuffix(QStringLiteral("png"));
  saveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);

  connect(products, &QListWidget::currentRowChanged, this, [this] { BuildSelected(); });
  connect(fitButton, &QPushButton::clicked, this, [this] {
    if (view != nullptr) view->Fit();
  });
  connect(orthographicBox, &QCheckBox::toggled, this, [this](bool on) {
    if (view != nullptr) view->SetOrthographic(on);
  });
  connect(saveButton, &QPushButton::clicked, this, &PreviewPane::SaveImage);
  connect(relaxButton, &QPushButton::clicked, this, &PreviewPane::RelaxShown);
  connect(cancelRelaxButton, &QPushButton::clicked, this, &PreviewPane::CancelRelax);
  connect(openButton, &QPushButton::clicked, this, &PreviewPane::OpenInViewer);
}

std::vector<QWidget*> PreviewPane::TabChain() const {
  std::vector<QWidget*> chain{products};
  if (view != nullptr && view->focusPolicy() != Qt::NoFocus) chain.push_back(view);
  for (QWidget* w : std::initializer_list<QWidget*>{fitButton, orthographicBox, openButton, relaxButton,
                                                    cancelRelaxButton, saveButton, imageWidth, imageHeight})
    chain.push_back(w);
  return chain;
}

// ---- the list ----

void PreviewPane::ShowPlan(const GenParams& params, const Selection& selection) {
  const std::string kept = Selected();
  // A name the plan lists twice (a tube written for H and for V) is kept at the same one of its places.
  int kept_occurrence = 0;
  for (int row = 0; row < products->currentRow(); ++row)
    if (products->item(row)->text().toStdString() == kept) ++kept_occurrence;
  // What kind of product it is, whatever its sizes: the walk step that makes it and its place among that
  // step's products (the RH torus's C6 step makes R1 to R4).
  std::string kept_step;
  int kept_place = 0;
  const int current = products->currentRow();
  if (!kept.empty() && current >= 0 && static_cast<std::size_t>(current) < steps_.size()) {
    kept_step = steps_[static_cast<std::size_t>(current)];
    for (int row = 0; row < current; ++row)
      if (steps_[static_cast<std::size_t>(row)] == kept_step) ++kept_place;
  }

  const BatchPlan plan = PlanBatch(params, selection);
  params_ = params;
  selection_ = selection;

  const QSignalBlocker quiet(products);
  products->clear();
  int selected = -1;
  int first_written = -1;
  int occurrence = 0;
  for (const PlannedProduct& product : plan.products) {
    auto* item = new QListWidgetItem(Utf8(product.name), products);
    const int row = products->count() - 1;
    if (!product.skipped.empty()) {
      // Greyed and out of reach, with the reason at hand.
      item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
      item->setToolTip(Utf8(kPreviewSkipped).arg(Utf8(product.skipped)));
      continue;
    }
    // Written, with what the batch will warn of ("H001.hin has no atoms (n = 0)"). A name two rows write
    // (the tube of the H and the V row) says so at each place, and its later places are in italics: the
    // file holds what the last one writes.
    QString tip = Utf8(plan.WrittenAgain(product.name));
    if (!product.warning.empty()) tip += (tip.isEmpty() ? "" : "\n") + Utf8(product.warning);
    item->setToolTip(tip);
    const QList<QListWidgetItem*> same = products->findItems(item->text(), Qt::MatchExactly);
    if (std::any_of(same.begin(), same.end(), [item](const QListWidgetItem* other) {
          return other != item && (other->flags() & Qt::ItemIsEnabled);
        })) {
      QFont font = item->font();
      font.setItalic(true);
      item->setFont(font);
    }
    if (first_written < 0) first_written = row;
    if (product.name == kept && selected < 0 && occurrence++ == kept_occurrence) selected = row;
  }
  steps_.clear();
  for (const PlannedProduct& product : plan.products) steps_.push_back(product.step);
  // New sizes give the product a new name: the same kind of product is selected, where the batch writes it.
  if (selected < 0 && !kept_step.empty()) {
    int place = 0;
    for (int row = 0; row < products->count() && selected < 0; ++row) {
      if (steps_[static_cast<std::size_t>(row)] != kept_step) continue;
      if (place++ == kept_place && (products->item(row)->flags() & Qt::ItemIsEnabled)) selected = row;
    }
  }
  if (selected < 0) {
    // The kept name at another place, or else the first product written.
    for (int row = 0; row < products->count() && !kept.empty(); ++row)
      if (products->item(row)->text().toStdString() == kept &&
          (products->item(row)->flags() & Qt::ItemIsEnabled)) {
        selected = row;
        break;
      }
    if (selected < 0) selected = first_written;
  }
  products->setCurrentRow(selected);
  emit PlanShown();
  BuildSelected();
  if (products->currentRow() < 0) {
    if (!plan.refusal.empty())
      counts->setText(Utf8(plan.refusal));
    else
      counts->setText(Utf8(plan.products.empty() ? kPreviewNothingTicked : kPreviewNothingWritten));
  }
}

void PreviewPane::ShowWaiting() {
  if (!building_) counts->setText(Utf8(kPreviewWaiting));
}

void PreviewPane::Pause() {
  builder_->Cancel();
  ++generation_;
  building_ = false;
  if (relaxing_) {
    relaxing_ = false;
    ShowRelaxState(Utf8(kPreviewRelaxCancelled));
  }
}

std::string PreviewPane::Selected() const {
  const QListWidgetItem* item = products->currentItem();
  if (item == nullptr || !(item->flags() & Qt::ItemIsEnabled)) return {};
  return item->text().toStdString();
}

// ---- the model ----

void PreviewPane::BuildSelected() {
  const std::string name = Selected();
  ++generation_;
  if (name.empty()) {
    builder_->Cancel();
    building_ = false;
    ShowModel({}, nullptr);
    return;
  }
  building_ = true;
  relaxing_ = false;
  building_at_file_scale_ = positions_.has_value();
  counts->setText(Utf8(kPreviewBuilding).arg(Utf8(name)));
  // The lattice's own geometry first; the relaxation when the user asks for it.
  std::optional<OutputChoice> unrelaxed = positions_;
  if (unrelaxed) unrelaxed->relax.reset();
  builder_->Build({generation_, params_, selection_, name, std::move(unrelaxed)});
  ShowRelaxState(Utf8(kPreviewNotRelaxed));
  UpdateButtons();
}

void PreviewPane::RelaxShown() {
  const std::string name = Selected();
  if (name.empty() || !positions_ || !positions_->relax || model_ == nullptr || building_) return;
  ++generation_;
  building_ = true;
  relaxing_ = true;
  building_at_file_scale_ = true;
  OutputChoice relaxed = *positions_;
  relaxed.relax->processes = 1;
  relaxed.relax->sharing = 1;
  const std::string_view potential = PotentialName(relaxed.relax->potential);
  counts->setText(Utf8(kPreviewRelaxing).arg(Utf8(name), Utf8(std::string(potential))));
  relaxGauge->setValue(0);
  builder_->Build({generation_, params_, selection_, name, std::move(relaxed)});
  UpdateButtons();
}

void PreviewPane::CancelRelax() {
  if (!relaxing_) return;
  builder_->Cancel();
  ++generation_;
  building_ = false;
  relaxing_ = false;
  // The model shown is still the lattice's own geometry.
  ShowModel(model_name_, model_, model_bonds_, model_chirality_);
  ShowRelaxState(Utf8(kPreviewRelaxCancelled));
}

void PreviewPane::ShowRelaxState(const QString& text) {
  relaxState->setText(text);
  if (!relaxing_) relaxGauge->setValue(0);
  UpdateButtons();
}

void PreviewPane::OnBuilt(std::uint64_t generation, const QString& name,
                          std::shared_ptr<const ViewGeometry> model, BondLengths bonds,
                          const QString& chirality, const RelaxNote& relax, const QString& error) {
  if (generation != generation_) return;  // the values changed on the way
  building_ = false;
  const bool relaxed = relaxing_;
  relaxing_ = false;
  if (!error.isEmpty()) {
    if (relaxed) {
      // The lattice's own geometry stays in the view; the line under it says why it is not relaxed.
      ShowModel(model_name_, model_, model_bonds_, model_chirality_);
      ShowRelaxState(Utf8(kPreviewRelaxFailed).arg(error));
      return;
    }
    ShowModel({}, nullptr);
    counts->setText(Utf8(kPreviewStopped).arg(error));
    return;
  }
  ShowModel(name, std::move(model), bonds, chirality);
  // Relaxed, with what the relaxation warned of; or not, with why (a net with four bonds to an atom).
  if (relaxed && positions_ && positions_->relax) {
    const QString potential = Utf8(std::string(PotentialName(positions_->relax->potential)));
    const QString warnings = Utf8(relax.warnings).replace('\n', QStringLiteral("; "));
    if (!relax.relaxed)
      ShowRelaxState(warnings.isEmpty() ? Utf8(kPreviewNotRelaxed) : warnings);
    else if (warnings.isEmpty())
      ShowRelaxState(Utf8(kPreviewRelaxedOn).arg(potential));
    else
      ShowRelaxState(Utf8(kPreviewRelaxedWarned).arg(potential, warnings));
  }
  model_relaxed_ = relaxed && model_ != nullptr;
  UpdateButtons();
  emit ModelShown(name);
}

void PreviewPane::ShowModel(const QString& name, std::shared_ptr<const ViewGeometry> model, BondLengths bonds,
                            const QString& chirality) {
  model_ = std::move(model);
  model_name_ = model_ ? name : QString();
  model_bonds_ = model_ ? bonds : BondLengths{};
  model_chirality_ = model_ ? chirality : QString();
  model_relaxed_ = false;
  model_at_file_scale_ = model_ != nullptr && building_at_file_scale_;
  ShowBondLengths();
  if (view != nullptr) view->SetModel(model_);
  QString line;
  if (model_) {
    line = Utf8(kPreviewCounts).arg(model_->atoms.size()).arg(model_->bonds.size());
    if (!chirality.isEmpty()) line += Utf8(kPreviewChirality).arg(chirality);
  }
  counts->setText(line);
  ShowLegend(model_.get());
  UpdateButtons();
}

void PreviewPane::SetBondLength(std::optional<double> length) {
  bond_length_ = length;
  ShowBondLengths();
}

void PreviewPane::SetPositions(const OutputChoice& output) {
  const bool relaxes = output.relax.has_value();
  relaxRow->setVisible(relaxes);
  relaxState->setVisible(relaxes);
  if (output.geometry == Geometry::Grid && !output.relax) {
    positions_.reset();
    UpdateButtons();
    return;
  }
  // Only what places the atoms: the window's watch belongs to its batch, not to the pane's thread.
  OutputChoice positions;
  positions.geometry = Geometry::Lattice;
  positions.relax = output.relax;
  positions.bond_length = output.bond_length;
  positions_ = std::move(positions);
  UpdateButtons();
}

// The lengths as the files hold them: scaled so that the mean is the length asked for, when one is and
// the model is on the grid; a model in the lattice's own geometry has its files' positions already.
void PreviewPane::ShowBondLengths() {
  if (model_bonds_.mean <= 0) {
    bondLengths->clear();
    return;
  }
  const double scale = bond_length_ && !model_at_file_scale_ ? *bond_length_ / model_bonds_.mean : 1.0;
  const auto length = [scale](double raw) { return QString::number(raw * scale, 'f', 3); };
  bondLengths->setText(
      Utf8(kPreviewBondLengths)
          .arg(length(model_bonds_.min), length(model_bonds_.mean), length(model_bonds_.max)));
}

void PreviewPane::ShowLegend(const ViewGeometry* model) {
  legend->clear();
  if (model == nullptr) return;
  for (const LegendEntry& entry : model->legend) {
    auto* item =
        new QListWidgetItem(Swatch(entry.r, entry.g, entry.b),
                            Utf8(kPreviewLegendAtoms).arg(Utf8(entry.label)).arg(entry.atoms), legend);
    item->setToolTip(item->text());
  }
}

void PreviewPane::ShowGlUnavailable(const QString& why) {
  noGl->setText(Utf8(kPreviewNoGl).arg(why));
  viewArea->setCurrentWidget(noGl);
  if (fitButton != nullptr) UpdateButtons();
}

// ---- the buttons ----

void PreviewPane::SetFolder(const QString& folder) {
  folder_ = folder;
  UpdateButtons();
}

void PreviewPane::FilesChanged() { UpdateButtons(); }

std::vector<PreviewPane::Viewer> PreviewPane::FindViewers() {
  std::vector<Viewer> viewers;
  const QString jmol = QStandardPaths::findExecutable(QStringLiteral("jmol"));
  if (!jmol.isEmpty()) viewers.push_back({QStringLiteral("Jmol"), jmol});
  for (const char* name : {"avogadro2", "avogadro"}) {
    const QString avogadro = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!avogadro.isEmpty()) {
      viewers.push_back({QStringLiteral("Avogadro"), avogadro});
      break;
    }
  }
  return viewers;
}

void PreviewPane::UpdateButtons() {
  const bool drawn = view != nullptr && viewArea->currentWidget() == view;
  const QString no_gl = drawn ? QString() : Utf8(kPreviewImageNoGl);
  fitButton->setEnabled(drawn && model_ != nullptr);
  orthographicBox->setEnabled(drawn);
  saveButton->setEnabled(drawn && model_ != nullptr);
  imageWidth->setEnabled(drawn);
  imageHeight->setEnabled(drawn);
  for (QWidget* w :
       std::initializer_list<QWidget*>{fitButton, orthographicBox, saveButton, imageWidth, imageHeight})
    w->setToolTip(no_gl);

  // The file as the batch writes it, in a viewer: once it is written, and when a viewer is installed.
  const std::string name = Selected();
  QString why;
  QStringList names;
  if (name.empty()) {
    why = Utf8(kPreviewNothingSelected);
  } else if (!QFileInfo::exists(Utf8(ProductPath(folder_.toStdString(), name)))) {
    why = Utf8(kPreviewNotWritten).arg(Utf8(name));
  } else {
    for (const Viewer& viewer : FindViewers()) names << viewer.name;
    if (names.isEmpty()) why = Utf8(kPreviewNoViewer);
  }
  openButton->setEnabled(why.isEmpty());
  openButton->setToolTip(
      why.isEmpty() ? Utf8(kPreviewOpensIn).arg(Utf8(name), names.join(QStringLiteral(" or "))) : why);

  // A model of the lattice's own geometry, shown and not being rebuilt, can be relaxed; a relaxation
  // that runs can be cancelled.
  const bool relaxes = positions_ && positions_->relax;
  relaxButton->setEnabled(relaxes && model_ != nullptr && !building_ && !model_relaxed_);
  relaxButton->setToolTip(
      relaxes && !name.empty()
          ? Utf8(kPreviewRelaxTip)
                .arg(Utf8(name), Utf8(std::string(PotentialName(positions_->relax->potential))))
          : QString());
  relaxGauge->setEnabled(relaxing_);
  cancelRelaxButton->setEnabled(relaxing_);
}

void PreviewPane::SaveImage() {
  if (view == nullptr || viewArea->currentWidget() != view) {
    dialogs_.ShowMessage(kPreviewImageNoGl);
    return;
  }
  saveDialog->setDirectory(folder_);
  saveDialog->selectFile(QFileInfo(model_name_).completeBaseName() + QStringLiteral(".png"));
  const std::optional<std::string> path = chooser_(*saveDialog);
  if (!path) return;
  const QImage image = view->Render(QSize(imageWidth->value(), imageHeight->value()));
  if (image.isNull()) {
    // Any size the boxes take is drawn, in tiles where the GL needs them, unless memory runs out.
    dialogs_.ShowMessage(
        view->GlAvailable()
            ? Utf8(kPreviewImageNotDrawn).arg(imageWidth->value()).arg(imageHeight->value()).toStdString()
            : std::string(kPreviewImageNoGl));
    return;
  }
  // Drawn into memory, then written as every file of the program is: a regular file replaced in one piece,
  // a device or a FIFO written as it is.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  QString why;
  if (!writer.write(image)) {
    why = writer.errorString();
  } else {
    try {
      ReplaceFileContent(*path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    } catch (const IoError& e) {
      why = Utf8(e.Reason());
    }
  }
  if (!why.isEmpty()) dialogs_.ShowMessage(Utf8(kPreviewImageNotSaved).arg(Utf8(*path), why).toStdString());
}

void PreviewPane::OpenInViewer() {
  UpdateButtons();
  if (!openButton->isEnabled()) {
    // The file or the viewer went away since the button was enabled.
    dialogs_.ShowMessage(openButton->toolTip().toStdString());
    return;
  }
  const QString path = Utf8(ProductPath(folder_.toStdString(), Selected()));
  const std::vector<Viewer> viewers = FindViewers();
  const Viewer* chosen = &viewers.front();
  if (viewers.size() > 1) {
    QMenu menu(this);
    for (const Viewer& viewer : viewers) menu.addAction(viewer.name)->setData(viewer.program);
    const QAction* picked = menu.exec(openButton->mapToGlobal(QPoint(0, openButton->height())));
    if (picked == nullptr) return;
    for (const Viewer& viewer : viewers)
      if (viewer.program == picked->data().toString()) chosen = &viewer;
  }
  // The program and the file as two arguments: no shell reads the path.
  if (!QProcess::startDetached(chosen->program, {path}))
    dialogs_.ShowMessage(Utf8(kPreviewViewerFailed).arg(chosen->name, path).toStdString());
}

}  // namespace quarnel
