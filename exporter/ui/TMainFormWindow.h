#pragma once

#include "exporter/InitUi.h"

#include <QMainWindow>

#include <map>

class QPlainTextEdit;
class QPushButton;
class QTableView;
class TJobGridModel;
class TMainForm;

// The main window over the core TMainForm: the job grid, the Save and run-now buttons mirroring
// the core's state, and the log memo that the core's log lines feed. Its handlers call the core.
class TMainFormWindow : public QMainWindow
{
  Q_OBJECT

public:
  static constexpr int kMemoLines = 10000;

  explicit TMainFormWindow(TMainForm& form, QWidget* parent = nullptr);
  ~TMainFormWindow() override;

  // "Turn Off" (desktop mode: asks, then closes the program) or "Minimize" (service mode: hides
  // or shows the window).
  void AppCloseButClick();
  void XMLSaveButClick();
  // "Connection Settings": the settings dialog on its first page.
  void SetupButClick();
  // Creates the settings dialog, selects page DefPage (0 SQL Server, 1 SMTP Options, 2 Invia
  // Settings; others the first), runs it modally and destroys it. Nothing without a data module.
  void Connection_Setup(qint16 DefPage);

  QTableView* Grid() const { return FGrid; }
  TJobGridModel* GridModel() const { return FModel; }
  QPlainTextEdit* Memo() const { return FMemo; }
  QPushButton* CloseButton() const { return FCloseButton; }
  QPushButton* SetupButton() const { return FSetupButton; }
  QPushButton* RunNowButton(const QString& caption) const;

  // What a failed first connection check does with a display: the message, then the
  // connection settings dialog.
  InitUi& WindowInitUi() { return FInitUi; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  class TWindowInitUi : public InitUi
  {
  public:
    explicit TWindowInitUi(TMainFormWindow& window) : FWindow(window) {}
    void ConnectionFailed(TMainForm& form) override;

  private:
    TMainFormWindow& FWindow;
  };

  void BuildToolBar();
  void BuildMonitorPage(QWidget* page);
  // Binds the grid to the job table once the initialisation has made it.
  void BindGrid();
  void UpdateRunNowButtons();
  void ApplyMode();

  TMainForm& FForm;
  TJobGridModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QWidget* FMonitorPage = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  QPushButton* FCloseButton = nullptr;
  QPushButton* FSetupButton = nullptr;
  std::map<QString, QPushButton*> FRunNow;
  TWindowInitUi FInitUi{*this};
  bool FClosing = false;
};
