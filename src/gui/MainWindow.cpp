#include "gui/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "batch/InputRules.h"
#include "gui/AboutWindow.h"
#include "gui/CheckListBox.h"
#include "gui/QtProgressSink.h"
#include "gui/ResultsWindow.h"
#include "gui/SpinEdit.h"
#include "platform/ErrorReport.h"
#include "platform/IntParse.h"
#include "platform/Messages.h"

namespace quarnel {

namespace {

QLineEdit* MakeEdit(const char* name, const char* text, int width, QWidget* parent) {
  auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
  edit->setObjectName(name);
  edit->setFixedWidth(width);
  return edit;
}

// An edit box with its label to its right, as one row of a group.
void AddRow(QGridLayout& grid, int row, QWidget* box, const char* caption, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setBuddy(box);
  grid.addWidget(box, row, 0);
  grid.addWidget(label, row, 1);
}

QLabel* MakeLabel(const char* name, const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(name);
  return label;
}

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setMinimumWidth(75);
  return button;
}

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

void SetNumber(QLineEdit& box, std::int32_t value) { box.setText(QString::number(value)); }

// The captions of a list's items, then its "Select all".
template <std::size_t N>
QStringList ListCaptions(const std::array<Item, N>& items, const char* select_all) {
  QStringList captions;
  for (const Item& item : items) captions << QString::fromLatin1(item.caption);
  captions << QString::fromLatin1(select_all);
  return captions;
}

}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs) {
  setObjectName("FMain");
  setWindowTitle("Quarnel");
  BuildControls();
  sink_ = std::make_unique<QtProgressSink>(*stStatus, *Gauge1);
  Guarded(&MainWindow::FormCreate);
  ConnectHandlers();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  // The lists, their labels and the two check boxes.
  Label1 = MakeLabel("Label1", "Torus type", this);
  cblTorusType = new CheckListBox(ListCaptions(kTorusTypes, kSelectAllTorusTypes), this);
  cblTorusType->setObjectName("cblTorusType");
  Label5 = MakeLabel("Label5", "Twisting type", this);
  cblTwistingType = new CheckListBox(ListCaptions(kTwistingTypes, kSelectAll), this);
  cblTwistingType->setObjectName("cblTwistingType");
  Label4 = MakeLabel("Label4", "Tilling type", this);
  cblTillingType = new CheckListBox(ListCaptions(kTilings, kSelectAll), this);
  cblTillingType->setObjectName("cblTillingType");
  chbTube = new QCheckBox("T&ube", this);
  chbTube->setObjectName("chbTube");
  chbWH = new QCheckBox("Wiener number and", this);
  chbWH->setObjectName("chbWH");
  Label12 = MakeLabel("Label12", "Hosoya polynomial", this);
  // The second line of chbWH's caption starts under the first.
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, chbWH) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, chbWH);
  Label12->setIndent(indicator);

  auto* lists = new QVBoxLayout;
  lists->setSpacing(2);
  lists->addWidget(Label1);
  lists->addWidget(cblTorusType);
  lists->addSpacing(4);
  lists->addWidget(Label5);
  lists->addWidget(cblTwistingType);
  lists->addSpacing(4);
  lists->addWidget(Label4);
  lists->addWidget(cblTillingType);
  lists->addSpacing(4);
  lists->addWidget(chbTube);
  lists->addWidget(chbWH);
  lists->addWidget(Label12);
  lists->addStretch();

  // The three groups of edit boxes, each label to the right of its box.
  gbTorusRadii = new QGroupBox("Torus radii", this);
  gbTorusRadii->setObjectName("gbTorusRadii");
  e_Torus_Radii = MakeEdit("e_Torus_Radii", "3", 121, gbTorusRadii);
  e_Tube_Radius = MakeEdit("e_Tube_Radius", "1", 121, gbTorusRadii);
  auto* radii = new QGridLayout(gbTorusRadii);
  AddRow(*radii, 0, e_Torus_Radii, "Torus radius", gbTorusRadii);
  AddRow(*radii, 1, e_Tube_Radius, "Tube radius", gbTorusRadii);

  gbTorusDimension = new QGroupBox("Torus dimensions", this);
  gbTorusDimension->setObjectName("gbTorusDimension");
  e_c = MakeEdit("e_c", "0", 121, gbTorusDimension);
  e_n = MakeEdit("e_n", "0", 121, gbTorusDimension);
  e_tt = MakeEdit("e_tt", "0", 121, gbTorusDimension);
  auto* dimensions = new QGridLayout(gbTorusDimension);
  AddRow(*dimensions, 0, e_c, "&c (Tube)", gbTorusDimension);
  AddRow(*dimensions, 1, e_n, "&n (Torus)", gbTorusDimension);
  AddRow(*dimensions, 2, e_tt, "Twisted faces", gbTorusDimension);

  gbLayer_and_group = new QGroupBox("Layer and group", this);
  gbLayer_and_group->setObjectName("gbLayer_and_group");
  seLayerNumber = new SpinEdit(kMinLayerNumber, kMaxLayerNumber, gbLayer_and_group);
  seLayerNumber->setObjectName("seLayerNumber");
  seLayerNumber->setFixedWidth(84);
  e_c_div_4 = MakeEdit("e_c_div_4", "0", 84, gbLayer_and_group);
  e_n_div_4 = MakeEdit("e_n_div_4", "0", 84, gbLayer_and_group);
  auto* layer = new QGridLayout(gbLayer_and_group);
  AddRow(*layer, 0, seLayerNumber, "Layer number", gbLayer_and_group);
  AddRow(*layer, 1, e_c_div_4, "c div 4", gbLayer_and_group);
  AddRow(*layer, 2, e_n_div_4, "n div 4", gbLayer_and_group);
  for (QGroupBox* group : {gbTorusRadii, gbTorusDimension, gbLayer_and_group})
    static_cast<QGridLayout*>(group->layout())->setColumnStretch(1, 1);

  stStatus = MakeLabel("stStatus", kStatusIdle, this);
  // Wide enough for either text: the layout does not run while a batch changes it.
  stStatus->setMinimumWidth(std::max(stStatus->fontMetrics().horizontalAdvance(kStatusWorking),
                                     stStatus->fontMetrics().horizontalAdvance(kStatusIdle)) +
                            8);

  auto* groups = new QVBoxLayout;
  groups->addWidget(gbTorusRadii);
  groups->addWidget(gbTorusDimension);
  groups->addWidget(gbLayer_and_group);
  groups->addSpacing(6);
  auto* status = new QHBoxLayout;
  status->addSpacing(22);
  status->addWidget(stStatus);
  groups->addLayout(status);
  groups->addStretch();

  btOK = MakeButton("btOK", "O&K", this);
  btHelp = MakeButton("btHelp", "&Help", this);
  btAbout = MakeButton("btAbout", "A&bout", this);
  btExit = MakeButton("btExit", "E&xit", this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {btOK, btHelp, btAbout, btExit}) buttons->addWidget(b);
  buttons->addStretch();

  auto* columns = new QHBoxLayout;
  columns->setContentsMargins(24, 16, 12, 12);
  columns->setSpacing(24);
  columns->addLayout(lists);
  columns->addLayout(groups, 1);
  columns->addLayout(buttons);

  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Gauge1->setAlignment(Qt::AlignCenter);
  Gauge1->setFixedHeight(31);

  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  window->setSpacing(0);
  window->addLayout(columns);
  window->addWidget(Gauge1);
  // A fixed window: its size is what the controls need.
  window->setSizeConstraint(QLayout::SetFixedSize);

  QWidget* order[] = {cblTorusType,
                      cblTwistingType,
                      cblTillingType,
                      chbTube,
                      chbWH,
                      e_Torus_Radii,
                      e_Tube_Radius,
                      e_c,
                      e_n,
                      e_tt,
                      seLayerNumber,
                      e_c_div_4,
                      e_n_div_4,
                      btOK,
                      btHelp,
                      btAbout,
                      btExit};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  Gauge1->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::ConnectHandlers() {
  const auto on_text = [this](QLineEdit* box, void (MainWindow::*handler)()) {
    connect(box, &QLineEdit::textChanged, this, [this, handler] { Guarded(handler); });
  };
  on_text(e_c, &MainWindow::e_cChange);
  on_text(e_n, &MainWindow::e_nChange);
  on_text(e_Torus_Radii, &MainWindow::e_Torus_RadiiChange);
  on_text(e_Tube_Radius, &MainWindow::e_Tube_RadiusChange);
  on_text(e_c_div_4, &MainWindow::e_c_div_4Change);
  on_text(e_n_div_4, &MainWindow::e_n_div_4Change);
  on_text(e_tt, &MainWindow::e_ttChange);
  connect(seLayerNumber, &SpinEdit::Changed, this, [this] { Guarded(&MainWindow::seLayerNumberChange); });
  connect(cblTorusType, &CheckListBox::ClickCheck, this,
          [this] { Guarded(&MainWindow::cblTorusTypeClickCheck); });
  connect(cblTillingType, &CheckListBox::ClickCheck, this,
          [this] { Guarded(&MainWindow::cblTillingTypeClickCheck); });
  connect(cblTwistingType, &CheckListBox::ClickCheck, this,
          [this] { Guarded(&MainWindow::cblTwistingTypeClickCheck); });
  connect(btOK, &QPushButton::clicked, this, [this] { Guarded(&MainWindow::RunOK); });
  connect(btHelp, &QPushButton::clicked, this, [this] { Guarded(&MainWindow::btHelpClick); });
  connect(btAbout, &QPushButton::clicked, this, [this] { Guarded(&MainWindow::btAboutClick); });
  connect(btExit, &QPushButton::clicked, this, [this] { Guarded(&MainWindow::btExitClick); });
}

void MainWindow::Guarded(void (MainWindow::*handler)()) {
  RunReportingErrors(dialogs_, [this, handler] { (this->*handler)(); });
}

// ---- start and end ----

void MainWindow::FormCreate() {
  params_.TorusRadiusText = e_Torus_Radii->text().toStdString();
  params_.TubeRadiusText = e_Tube_Radius->text().toStdString();
  ParseInto(*e_c, params_.c);
  ParseInto(*e_n, params_.n);
  ParseInto(*e_Torus_Radii, params_.TorusRadius);
  ParseInto(*e_Tube_Radius, params_.TubeRadius);
  params_.LayerNumber = seLayerNumber->Value();
}

void MainWindow::FormClose() { ws_.ReleaseTorusArrays(); }

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window sees every key before its controls do: keys reach the native window first.
  if (!keys_watched_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    keys_watched_ = true;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Unsaved results are not lost without the user saying so.
  if (!CloseResultsWindows()) {
    event->ignore();
    return;
  }
  Guarded(&MainWindow::FormClose);
  event->accept();
  emit Closed();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Enter on a focused button is that button's click, and only that.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && IsEnter(key)) {
      button->click();
      return true;
    }
    RunReportingErrors(dialogs_, [&] { FormKeyDown(key); });
    return false;  // the focused control still receives the key
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::FormKeyDown(const QKeyEvent& key) {
  if (key.key() == Qt::Key_F1) btHelpClick();
  if (IsEnter(key)) RunOK();
}

// ---- edit boxes ----

bool MainWindow::ParseInto(const QLineEdit& box, std::int32_t& target) {
  const std::optional<std::int32_t> value = ParseInt(box.text().toStdString());
  if (!value) {
    dialogs_.ShowMessage(kMsgMustEnterInteger);
    return false;
  }
  target = *value;
  return true;
}

void MainWindow::e_cChange() {
  ParseInto(*e_c, params_.c);
  if (cblTorusType->Checked(kItemH) && cblTillingType->Checked(kItemC7))
    SetNumber(*e_c_div_4, MaxBandCount(params_.c));
}

void MainWindow::e_nChange() {
  ParseInto(*e_n, params_.n);
  if (cblTorusType->Checked(kItemV) && cblTillingType->Checked(kItemC7))
    SetNumber(*e_n_div_4, MaxBandCount(params_.n));
}

void MainWindow::e_Torus_RadiiChange() {
  params_.TorusRadiusText = e_Torus_Radii->text().toStdString();
  ParseInto(*e_Torus_Radii, params_.TorusRadius);
}

void MainWindow::e_Tube_RadiusChange() {
  params_.TubeRadiusText = e_Tube_Radius->text().toStdString();
  ParseInto(*e_Tube_Radius, params_.TubeRadius);
}

void MainWindow::e_ttChange() { ParseInto(*e_tt, params_.TwistedFaces); }

void MainWindow::e_c_div_4Change() {
  ParseInto(*e_c_div_4, params_.CDiv4);
  if (const char* refusal = CDiv4Refusal(params_.c, params_.CDiv4)) {
    dialogs_.ShowMessage(refusal);
    e_c_div_4->setText("0");
  }
}

void MainWindow::e_n_div_4Change() {
  ParseInto(*e_n_div_4, params_.NDiv4);
  if (const char* refusal = NDiv4Refusal(params_.n, params_.NDiv4)) {
    dialogs_.ShowMessage(refusal);
    e_n_div_4->setText("0");
  }
}

void MainWindow::seLayerNumberChange() {
  const int value = seLayerNumber->Value();
  if (const char* refusal = LayerNumberRefusal(value)) {
    dialogs_.ShowMessage(refusal);
    seLayerNumber->SetValue(kMinLayerNumber);
  } else {
    params_.LayerNumber = value;
  }
}

// ---- the lists ----

void MainWindow::SelectAllStep(CheckListBox& list) {
  const int last = list.Count() - 1;
  if (last < 0) return;
  if (list.Tag() == 0) {
    if (list.Checked(last)) {
      for (int i = 0; i <= last; ++i) list.SetChecked(i, true);
      list.SetTag(1);
    }
    return;
  }
  if (!list.Checked(last)) {
    for (int i = 0; i <= last; ++i) list.SetChecked(i, false);
    list.SetTag(0);
  }
  for (int i = 0; i < last; ++i) {
    if (!list.Checked(i)) {
      list.SetChecked(last, false);
      list.SetTag(0);
      break;
    }
  }
}

void MainWindow::cblTorusTypeClickCheck() {
  SelectAllStep(*cblTorusType);
  const bool c7 = cblTillingType->Checked(kItemC7);
  if (!cblTorusType->Checked(kItemH))
    e_c_div_4->setText("0");
  else if (c7)
    SetNumber(*e_c_div_4, MaxBandCount(params_.c));
  if (!cblTorusType->Checked(kItemV))
    e_n_div_4->setText("0");
  else if (c7)
    SetNumber(*e_n_div_4, MaxBandCount(params_.n));
}

void MainWindow::cblTillingTypeClickCheck() {
  SelectAllStep(*cblTillingType);
  if (cblTillingType->Checked(kItemC7)) {
    SetNumber(*e_c_div_4, cblTorusType->Checked(kItemH) ? MaxBandCount(params_.c) : 0);
    SetNumber(*e_n_div_4, cblTorusType->Checked(kItemV) ? MaxBandCount(params_.n) : 0);
  } else {
    e_c_div_4->setText("0");
    e_n_div_4->setText("0");
  }
}

void MainWindow::cblTwistingTypeClickCheck() { SelectAllStep(*cblTwistingType); }

// ---- buttons ----

void MainWindow::FillSelection() {
  for (std::size_t i = 0; i < selection_.torus.size(); ++i)
    selection_.torus[i] = cblTorusType->Checked(static_cast<int>(i));
  for (std::size_t i = 0; i < selection_.tiling.size(); ++i)
    selection_.tiling[i] = cblTillingType->Checked(static_cast<int>(i));
  for (std::size_t i = 0; i < selection_.twisting.size(); ++i)
    selection_.twisting[i] = cblTwistingType->Checked(static_cast<int>(i));
  selection_.tube = chbTube->isChecked();
  selection_.indices = chbWH->isChecked();
}

void MainWindow::RunOK() {
  FillSelection();
  btOKClick();
}

void MainWindow::btOKClick() {
  BatchContext ctx(params_, selection_, ws_, outcome_, *sink_, *this);
  try {
    RunBatch(ctx);
  } catch (...) {
    // The batch stopped on an error, which the error report shows; the window is idle again.
    ReportEnd(*sink_);
    throw;
  }
}

void MainWindow::btHelpClick() {
  help_file_ = kHelpFile;
  dialogs_.OpenHelp(help_file_, kHelpIndex);
}

void MainWindow::btAboutClick() {
  AboutWindow about(dialogs_, this);
  about.exec();
}

void MainWindow::btExitClick() { close(); }

// ---- what the batch asks of the window ----

void MainWindow::ShowMessage(const std::string& text) { dialogs_.ShowMessage(text); }

void MainWindow::OpenResults() {
  const ResultsTicks ticks{cblTorusType->Checked(kItemH), cblTorusType->Checked(kItemV),
                           cblTillingType->Checked(kItemC6), cblTillingType->Checked(kItemC8)};
  auto* window = new ResultsWindow(dialogs_, e_c->text().toStdString(), e_n->text().toStdString(), ticks);
  window->show();
  results_.emplace_back(window);
  spec_out_ = window;
}

ResultsWindow* MainWindow::SpecOut() const { return spec_out_.data(); }

bool MainWindow::CloseResultsWindows() {
  // Newest first; a window whose user answers Cancel keeps the program running.
  for (auto it = results_.rbegin(); it != results_.rend(); ++it) {
    if (*it != nullptr && !(*it)->close()) return false;
  }
  results_.clear();
  return true;
}

void MainWindow::FileWritten(const std::string& /*path*/) {}

}  // namespace quarnel
