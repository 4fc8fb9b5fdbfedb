/*
 * Gathers a batch's settings from edit boxes and check lists, runs the batch and opens its
 * results. The constructor builds the controls, copies starting box values into params_ and only
 * then connects the signals. After that an edit goes straight into params_, while ticks reach
 * selection_ only when OK or Enter starts a run. RunBatch gets both by reference and calls back
 * into the window as its host. Handlers run inside RunReportingErrors, so that an exception does
 * not escape into Qt's event loop. Closing deals with the results windows first and then releases
 * the working arrays.
 */
#include "app/gui/TFMain.h"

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

#include "about/TAboutBox.h"
#include "app/ErrorReport.h"
#include "app/Messages.h"
#include "indices/gui/ResultsWindow.h"
#include "platform/IntParse.h"
#include "platform/qt/CheckListBox.h"
#include "platform/qt/QtProgressSink.h"
#include "platform/qt/SpinEdit.h"

namespace quarnel {

namespace {

// The parent widget deletes the box, so the pointer handed back is not an owner.
QLineEdit* MakeEdit(const char* name, const char* text, int width, QWidget* parent) {
  auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
  edit->setObjectName(name);
  edit->setFixedWidth(width);
  return edit;
}

// An edit box with its label to its right, as one row of a group.
void AddRow(QGridLayout& grid, int row, QWidget* box, const char* caption, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  // The buddy link makes a caption's & shortcut work: Alt+C on "&c (Tube)" moves the focus to the
  // box.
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
  // Enter is handled in eventFilter, so no button may also claim it as a default button.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setMinimumWidth(75);
  return button;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// setText emits textChanged when the text differs, so once the signals are connected this also
// runs the box's change handler, which stores the number in params_.
void SetNumber(QLineEdit& box, std::int32_t value) { box.setText(QString::number(value)); }

}  // namespace

TFMain::TFMain(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs) {
  setObjectName("FMain");
  setWindowTitle("Quarnel");
  BuildControls();
  // The sink is given the label and the gauge by reference, so both must exist by now.
  sink_ = std::make_unique<QtProgressSink>(*stStatus, *Gauge1);
  // Runs before the signals are connected, so reading the starting values sets off no change
  // handler.
  Guarded(&TFMain::FormCreate);
  ConnectHandlers();
}

// Members are destroyed before the QWidget base deletes the child widgets, so sink_ goes before
// the label and gauge it was given.
TFMain::~TFMain() = default;

void TFMain::BuildControls() {
  // The lists, their labels and the two check boxes.
  Label1 = MakeLabel("Label1", "Torus type", this);
  // The row order matters in all three lists: FillSelection copies row i to entry i, and
  // SelectAllStep takes the last row as the "Select all" row.
  cblTorusType = new CheckListBox({"H Torus", "V Torus", "RH Torus", "RV Torus", "Select all "}, this);
  cblTorusType->setObjectName("cblTorusType");
  Label5 = MakeLabel("Label5", "Twisting type", this);
  cblTwistingType = new CheckListBox(
      {"H twist, H cut", "H twist, V cut", "V twist, H cut", "V twist, V cut", "Select all"}, this);
  cblTwistingType->setObjectName("cblTwistingType");
  Label4 = MakeLabel("Label4", "Tilling type", this);
  cblTillingType = new CheckListBox({"C6", "C8", "C7", "Select all"}, this);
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
  // FormCreate reads these starting texts into params_, so a batch run without any edit uses them.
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
  seLayerNumber = new SpinEdit(1, 2, gbLayer_and_group);
  seLayerNumber->setObjectName("seLayerNumber");
  seLayerNumber->setFixedWidth(84);
  e_c_div_4 = MakeEdit("e_c_div_4", "0", 84, gbLayer_and_group);
  e_n_div_4 = MakeEdit("e_n_div_4", "0", 84, gbLayer_and_group);
  auto* layer = new QGridLayout(gbLayer_and_group);
  AddRow(*layer, 0, seLayerNumber, "Layer number", gbLayer_and_group);
  AddRow(*layer, 1, e_c_div_4, "c div 4", gbLayer_and_group);
  AddRow(*layer, 2, e_n_div_4, "n div 4", gbLayer_and_group);
  // Spare width goes to the caption column, since the boxes have fixed widths.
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
  // Each call places one control right after another, so the pairs must be linked in order; 17
  // controls make 16 links.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  Gauge1->setFocusPolicy(Qt::NoFocus);
}

void TFMain::ConnectHandlers() {
  const auto on_text = [this](QLineEdit* box, void (TFMain::*handler)()) {
    // The handler is captured by value because on_text has returned long before the signal fires.
    connect(box, &QLineEdit::textChanged, this, [this, handler] { Guarded(handler); });
  };
  on_text(e_c, &TFMain::e_cChange);
  on_text(e_n, &TFMain::e_nChange);
  on_text(e_Torus_Radii, &TFMain::e_Torus_RadiiChange);
  on_text(e_Tube_Radius, &TFMain::e_Tube_RadiusChange);
  on_text(e_c_div_4, &TFMain::e_c_div_4Change);
  on_text(e_n_div_4, &TFMain::e_n_div_4Change);
  on_text(e_tt, &TFMain::e_ttChange);
  connect(seLayerNumber, &SpinEdit::Changed, this, [this] { Guarded(&TFMain::seLayerNumberChange); });
  connect(cblTorusType, &CheckListBox::ClickCheck, this,
          [this] { Guarded(&TFMain::cblTorusTypeClickCheck); });
  connect(cblTillingType, &CheckListBox::ClickCheck, this,
          [this] { Guarded(&TFMain::cblTillingTypeClickCheck); });
  connect(cblTwistingType, &CheckListBox::ClickCheck, this,
          [this] { Guarded(&TFMain::cblTwistingTypeClickCheck); });
  // Connected to RunOK and not to btOKClick, which would run with the ticks of the previous run.
  // The two check boxes need no connection, as RunOK reads them too.
  connect(btOK, &QPushButton::clicked, this, [this] { Guarded(&TFMain::RunOK); });
  connect(btHelp, &QPushButton::clicked, this, [this] { Guarded(&TFMain::btHelpClick); });
  connect(btAbout, &QPushButton::clicked, this, [this] { Guarded(&TFMain::btAboutClick); });
  connect(btExit, &QPushButton::clicked, this, [this] { Guarded(&TFMain::btExitClick); });
}

// The common entry for the connected signals. Qt does not support exceptions that leave a slot, so
// a new slot that can throw should be connected through here as well.
void TFMain::Guarded(void (TFMain::*handler)()) {
  RunReportingErrors(dialogs_, [this, handler] { (this->*handler)(); });
}

// ---- start and end ----

void TFMain::FormCreate() {
  // The radii are kept both as text and as numbers, and the change handlers below keep both up to
  // date.
  params_.TorusRadiusText = e_Torus_Radii->text().toStdString();
  params_.TubeRadiusText = e_Tube_Radius->text().toStdString();
  ParseInto(*e_c, params_.c);
  ParseInto(*e_n, params_.n);
  ParseInto(*e_Torus_Radii, params_.TorusRadius);
  ParseInto(*e_Tube_Radius, params_.TubeRadius);
  params_.LayerNumber = seLayerNumber->Value();
}

// Called from closeEvent once no results window has refused to close.
void TFMain::FormClose() { ws_.ReleaseTorusArrays(); }

// The native window does not exist until the widget is first shown, so the filter cannot be
// installed in the constructor. The flag keeps later shows from installing it again.
void TFMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window sees every key before its controls do: keys reach the native window first.
  if (!keys_watched_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    keys_watched_ = true;
  }
}

void TFMain::closeEvent(QCloseEvent* event) {
  // Unsaved results are not lost without the user saying so.
  if (!CloseResultsWindows()) {
    event->ignore();
    return;
  }
  // Comes after the check above, because a cancelled close leaves the program running with its
  // arrays still in use.
  Guarded(&TFMain::FormClose);
  event->accept();
  emit Closed();
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Enter on a focused button is that button's click, and only that.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && IsEnter(key)) {
      // click() emits clicked, so the action runs through Guarded. Returning true stops the key
      // here; otherwise Enter on Exit would also start a batch.
      button->click();
      return true;
    }
    // FormKeyDown takes the key as an argument, which Guarded cannot pass, so the error reporting
    // is set up here.
    RunReportingErrors(dialogs_, [&] { FormKeyDown(key); });
    return false;  // the focused control still receives the key
  }
  return QWidget::eventFilter(watched, event);
}

void TFMain::FormKeyDown(const QKeyEvent& key) {
  if (key.key() == Qt::Key_F1) btHelpClick();
  if (IsEnter(key)) RunOK();
}

// ---- edit boxes ----

bool TFMain::ParseInto(const QLineEdit& box, std::int32_t& target) {
  // Text that does not parse leaves the target at its last good value and the box as typed. The
  // callers ignore the result and carry on with that value.
  const std::optional<std::int32_t> value = ParseInt(box.text().toStdString());
  if (!value) {
    dialogs_.ShowMessage(kMsgMustEnterInteger);
    return false;
  }
  target = *value;
  return true;
}

void TFMain::e_cChange() {
  ParseInto(*e_c, params_.c);
  // c is stored first because the new quotient is checked against it: c = 18 puts 4 in the box,
  // whose own handler then compares 4 with 18 / 4. Integer division drops the remainder.
  if (cblTorusType->Checked(kItemH) && cblTillingType->Checked(kItemC7)) SetNumber(*e_c_div_4, params_.c / 4);
}

void TFMain::e_nChange() {
  ParseInto(*e_n, params_.n);
  // The same link as between c and its quotient, here for the V torus: n = 9 gives 2.
  if (cblTorusType->Checked(kItemV) && cblTillingType->Checked(kItemC7)) SetNumber(*e_n_div_4, params_.n / 4);
}

void TFMain::e_Torus_RadiiChange() {
  // The text is stored even when it does not parse; the number then keeps its earlier value.
  params_.TorusRadiusText = e_Torus_Radii->text().toStdString();
  ParseInto(*e_Torus_Radii, params_.TorusRadius);
}

void TFMain::e_Tube_RadiusChange() {
  params_.TubeRadiusText = e_Tube_Radius->text().toStdString();
  ParseInto(*e_Tube_Radius, params_.TubeRadius);
}

void TFMain::e_ttChange() { ParseInto(*e_tt, params_.TwistedFaces); }

void TFMain::e_c_div_4Change() {
  ParseInto(*e_c_div_4, params_.CDiv4);
  // With c = 10 the limit is 10 / 4 = 2, so 2 is accepted and 3 brings the message.
  if (params_.c / 4 < params_.CDiv4) {
    dialogs_.ShowMessage(kMsgCDiv4TooLarge);
    // Changing the text runs this handler again, and that nested call stores the 0 in params_.
    e_c_div_4->setText("0");
  }
}

void TFMain::e_n_div_4Change() {
  ParseInto(*e_n_div_4, params_.NDiv4);
  // The same limit for n: with n = 15, 3 is accepted and 4 is reset to 0.
  if (params_.n / 4 < params_.NDiv4) {
    dialogs_.ShowMessage(kMsgNDiv4TooLarge);
    e_n_div_4->setText("0");
  }
}

void TFMain::seLayerNumberChange() {
  const int value = seLayerNumber->Value();
  // A value above the maximum is not stored; the box goes back to 1 after the message.
  if (value > seLayerNumber->MaxValue()) {
    dialogs_.ShowMessage(kMsgLayerTooLarge);
    seLayerNumber->SetValue(1);
  } else {
    params_.LayerNumber = value;
  }
}

// ---- the lists ----

void TFMain::SelectAllStep(CheckListBox& list) {
  const int last = list.Count() - 1;
  if (last < 0) return;
  // The tag remembers whether "Select all" is in force, which tells a fresh tick of the last row
  // from one that was already there. With tag 0, ticks on the other rows change nothing else.
  if (list.Tag() == 0) {
    if (list.Checked(last)) {
      for (int i = 0; i <= last; ++i) list.SetChecked(i, true);
      list.SetTag(1);
    }
    return;
  }
  // The last row was just unticked while in force, so the whole list is cleared.
  if (!list.Checked(last)) {
    for (int i = 0; i <= last; ++i) list.SetChecked(i, false);
    list.SetTag(0);
  }
  // Unticking one row ends "Select all" but keeps the others: in a list of five, unticking row 2
  // also unticks row 4 and leaves 0, 1 and 3 ticked.
  for (int i = 0; i < last; ++i) {
    if (!list.Checked(i)) {
      list.SetChecked(last, false);
      list.SetTag(0);
      break;
    }
  }
}

void TFMain::cblTorusTypeClickCheck() {
  // Must come first, since it may tick or untick the H and V rows read below.
  SelectAllStep(*cblTorusType);
  const bool c7 = cblTillingType->Checked(kItemC7);
  // Three cases: without H the box is 0, with H and C7 it is c / 4, and with H alone it keeps its
  // value. V and n follow the same pattern.
  if (!cblTorusType->Checked(kItemH))
    e_c_div_4->setText("0");
  else if (c7)
    SetNumber(*e_c_div_4, params_.c / 4);
  if (!cblTorusType->Checked(kItemV))
    e_n_div_4->setText("0");
  else if (c7)
    SetNumber(*e_n_div_4, params_.n / 4);
}

void TFMain::cblTillingTypeClickCheck() {
  SelectAllStep(*cblTillingType);
  if (cblTillingType->Checked(kItemC7)) {
    // A click in this list while C7 is ticked overwrites a quotient typed by hand: with c = 18 and
    // H ticked, a typed 2 becomes 4 again.
    SetNumber(*e_c_div_4, cblTorusType->Checked(kItemH) ? params_.c / 4 : 0);
    SetNumber(*e_n_div_4, cblTorusType->Checked(kItemV) ? params_.n / 4 : 0);
  } else {
    e_c_div_4->setText("0");
    e_n_div_4->setText("0");
  }
}

void TFMain::cblTwistingTypeClickCheck() { SelectAllStep(*cblTwistingType); }

// ---- buttons ----

void TFMain::FillSelection() {
  // The array sizes set how many rows are read, so each list needs at least that many rows, in the
  // same order as the entries.
  for (std::size_t i = 0; i < selection_.TorusType.size(); ++i)
    selection_.TorusType[i] = cblTorusType->Checked(static_cast<int>(i));
  for (std::size_t i = 0; i < selection_.Tiling.size(); ++i)
    selection_.Tiling[i] = cblTillingType->Checked(static_cast<int>(i));
  for (std::size_t i = 0; i < selection_.Twisting.size(); ++i)
    selection_.Twisting[i] = cblTwistingType->Checked(static_cast<int>(i));
  selection_.Tube = chbTube->isChecked();
  selection_.WH = chbWH->isChecked();
}

// Shared by the OK button and the Enter key, so both take a fresh copy of the ticks before the
// batch starts.
void TFMain::RunOK() {
  FillSelection();
  btOKClick();
}

void TFMain::btOKClick() {
  // The context refers to the window's own records, so what a batch leaves in them is there for
  // the next one. No folder is given, which sends the files to the current directory.
  BatchContext ctx(params_, selection_, ws_, flag_, *sink_, *this);
  try {
    RunBatch(ctx);
  } catch (...) {
    // The batch stopped on an error, which the error report shows; the window is idle again.
    ReportEnd(*sink_);
    // Passed on to the RunReportingErrors call around this run: the one in Guarded for the button,
    // the one in eventFilter for Enter.
    throw;
  }
}

void TFMain::btHelpClick() {
  help_file_ = kHelpFile;
  dialogs_.OpenHelp(help_file_, kHelpIndex);
}

void TFMain::btAboutClick() {
  // exec() blocks until the box is closed, so it can live on the stack and is gone before its
  // parent.
  TAboutBox about(dialogs_, this);
  about.exec();
}

// Goes through closeEvent, so Exit can be cancelled just like the title bar's close button.
void TFMain::btExitClick() { close(); }

// ---- what the batch asks of the window ----

void TFMain::ShowMessage(const std::string& text) { dialogs_.ShowMessage(text); }

void TFMain::OpenResults() {
  // Ticks and sizes are read from the controls at this moment, c and n as the text in their boxes
  // and not as the parsed numbers.
  const ResultsTicks ticks{cblTorusType->Checked(kItemH), cblTorusType->Checked(kItemV),
                           cblTillingType->Checked(kItemC6), cblTillingType->Checked(kItemC8)};
  auto* window = new TSpecOut(dialogs_, e_c->text().toStdString(), e_n->text().toStdString(), ticks);
  window->show();
  // results_ collects the windows for closing at the end, while spec_out_ is replaced each time,
  // so SpecOut() gives the newest.
  results_.emplace_back(window);
  spec_out_ = window;
}

TSpecOut* TFMain::SpecOut() const { return spec_out_.data(); }

bool TFMain::CloseResultsWindows() {
  // Newest first; a window whose user answers Cancel keeps the program running.
  for (auto it = results_.rbegin(); it != results_.rend(); ++it) {
    // close() returns false when the window refuses. Of three windows, if the third closes and the
    // second refuses, the first is not asked and results_ is kept.
    if (*it != nullptr && !(*it)->close()) return false;
  }
  results_.clear();
  return true;
}

// The window shows nothing for single files, so the batch's call is ignored.
void TFMain::FileWritten(const std::string& /*path*/) {}

}  // namespace quarnel
