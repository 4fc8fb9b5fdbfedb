// The main window: the user types the lattice sizes and radii, ticks the products and starts a batch with
// OK or the Enter key. Every edit goes into the run parameters at once, with its input check.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/Batch.h"
#include "batch/Params.h"
#include "platform/Dialogs.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quarnel {

class CheckListBox;
class QtProgressSink;
class SpinEdit;
class ResultsWindow;

class MainWindow : public QWidget, public BatchHost {
  Q_OBJECT

 public:
  // Items of the three lists; the last item of each is its "Select all".
  enum TorusItem {
    kItemH = kTorusH,
    kItemV = kTorusV,
    kItemRH = kTorusRH,
    kItemRV = kTorusRV,
    kItemTorusAll = 4
  };
  enum TwistingItem { kItemTwistAll = 4 };
  enum TillingItem { kItemC6 = kTilingC6, kItemC8 = kTilingC8, kItemC7 = kTilingC7, kItemTillingAll = 3 };

  explicit MainWindow(Dialogs& dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The run parameters as the last accepted edits left them, and the ticks the last batch read.
  const GenParams& Params() const { return params_; }
  const Selection& BatchSelection() const { return selection_; }
  const Workspace& Work() const { return ws_; }
  const std::string& HelpFile() const { return help_file_; }
  // The dialogs the window talks to the user through, for the windows it opens.
  Dialogs& UserDialogs() const { return dialogs_; }

  // The newest results window, while it is open.
  ResultsWindow* SpecOut() const;

  // BatchHost. OpenResults is the closing step of a batch with "Wiener number and" ticked: a new results
  // window, from the texts of e_c and e_n and the first two ticks of the torus and tiling lists.
  void ShowMessage(const std::string& text) override;
  void OpenResults() override;
  void FileWritten(const std::string& path) override;

  // The controls, under the names the handlers and the results window use.
  QLabel* Label1;
  CheckListBox* cblTorusType;
  QLabel* Label5;
  CheckListBox* cblTwistingType;
  QLabel* Label4;
  CheckListBox* cblTillingType;
  QCheckBox* chbTube;
  QCheckBox* chbWH;
  QLabel* Label12;
  QGroupBox* gbTorusRadii;
  QLineEdit* e_Torus_Radii;
  QLineEdit* e_Tube_Radius;
  QGroupBox* gbTorusDimension;
  QLineEdit* e_c;
  QLineEdit* e_n;
  QLineEdit* e_tt;
  QGroupBox* gbLayer_and_group;
  SpinEdit* seLayerNumber;
  QLineEdit* e_c_div_4;
  QLineEdit* e_n_div_4;
  QPushButton* btOK;
  QPushButton* btHelp;
  QPushButton* btAbout;
  QPushButton* btExit;
  QLabel* stStatus;
  QProgressBar* Gauge1;

 signals:
  // The window has closed; the program ends.
  void Closed();

 protected:
  // The About button: opens the About window.
  virtual void btAboutClick();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ConnectHandlers();

  void FormCreate();
  void FormClose();
  // Asks every open results window to close, newest first; false when one of them stays open.
  bool CloseResultsWindows();
  void FormKeyDown(const QKeyEvent& key);
  void e_cChange();
  void e_nChange();
  void e_Torus_RadiiChange();
  void e_Tube_RadiusChange();
  void e_c_div_4Change();
  void e_n_div_4Change();
  void e_ttChange();
  void seLayerNumberChange();
  void cblTorusTypeClickCheck();
  void cblTillingTypeClickCheck();
  void cblTwistingTypeClickCheck();
  void btOKClick();
  void btHelpClick();
  void btExitClick();

  // What OK and Enter do: the ticks into Selection, then the batch.
  void RunOK();
  void FillSelection();
  // Parses the box's whole text into target; on failure shows the message and keeps the old value.
  bool ParseInto(const QLineEdit& box, std::int32_t& target);
  // The select-all step every list runs after a tick by the user.
  static void SelectAllStep(CheckListBox& list);
  // Runs a handler under the error report.
  void Guarded(void (MainWindow::*handler)());

  Dialogs& dialogs_;
  GenParams params_;
  Selection selection_;
  Workspace ws_;
  Outcome outcome_ = Outcome::Ok;
  std::unique_ptr<QtProgressSink> sink_;
  std::string help_file_;
  bool keys_watched_ = false;
  // Every results window still open, oldest first; the last is the newest.
  std::vector<QPointer<ResultsWindow>> results_;
  QPointer<ResultsWindow> spec_out_;
};

}  // namespace quarnel
