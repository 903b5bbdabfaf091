#pragma once

#include "exporter/InitUi.h"
#include "exporter/ui/TTrayIconBackend.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTableView;
class TJobGridModel;
class TMainForm;
class TTrayIcon;

// The main window over the core TMainForm: the job grid, the Save and run-now buttons mirroring
// the core's state, and the log memo that the core's log lines feed. Its handlers call the core.
class TMainFormWindow : public QMainWindow
{
  Q_OBJECT

public:
  static constexpr int kMemoLines = 10000;

  // The notification-area icon uses trayBackend (QSystemTrayIcon's when none is given).
  explicit TMainFormWindow(TMainForm& form, std::unique_ptr<TTrayIconBackend> trayBackend = {},
                           QWidget* parent = nullptr);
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

  // The notification-area icon: Hint "Harbora XML Export", the program's icon; a click shows or
  // hides the window once the initialisation allows it.
  TTrayIcon& TrayIcon() const { return *FTrayIcon; }
  void TrayIconClick();
  // Switches the icon on: at once on the desktop; in service mode while the service runs and a
  // notification area is there (checked again every kTrayCheckMs, since Qt signals no new one).
  void AppOnIdle();
  static constexpr int kTrayCheckMs = 5000;
  // After the initialisation: the desktop program shows its window only when there is no
  // notification area to return it from; in service mode it stays hidden.
  void ShowAtStart();
  // Whether the service runs (service mode); the host sets it.
  void SetServiceRunning(std::function<bool()> running) { FServiceRunning = std::move(running); }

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
  std::unique_ptr<TTrayIcon> FTrayIcon;
  std::function<bool()> FServiceRunning;
  QTimer FTrayCheck;
};
