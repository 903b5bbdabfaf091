#pragma once

#include "data/TConSetConnection.h"

#include <QDialog>

class QTabWidget;
class TConSetInviaPage;
class TConSetSMTPPage;
class TConSetSQLPage;
class TDM;
class TMainForm;
class TSettingsIni;

// The modal dialog "Connection Settings": the two connection pairs (tested with a connection of
// its own, then saved and checked by the data module), the notices' mail settings with a test
// mail, and the image folder and URL. One class per page; the form holds what they share: the
// data module, the settings file, the core form, the test connection and the keys.
//
// Key preview: an event filter on every child sees each key first. Escape closes without saving;
// Enter, Down and Up move the focus as Tab and Shift+Tab do; buttons are never pressed by Enter.
//
// REQUIRES: main thread; the data module, settings object and form outlive the dialog.
class TConSetForm : public QDialog
{
  Q_OBJECT

public:
  TConSetForm(TDM& dm, TSettingsIni& settings, TMainForm& form, QWidget* parent = nullptr);
  ~TConSetForm() override;

  // Selects a page: 0 SQL Server, 1 SMTP Options, 2 Invia Settings; others the first.
  void SetPage(int page);

  // Closes without saving (CloseBut, SMTPClose, InviaClose); refused while a test mail is on its
  // way.
  void CloseButClick();

  // While a test mail is sent: the controls are disabled and closing is refused.
  void SetBusy(bool busy);
  bool IsBusy() const { return FBusy; }

  QTabWidget* PageControl() const { return FPageControl; }
  TConSetSQLPage* SQLPage() const { return FSQLPage; }
  TConSetSMTPPage* SMTPPage() const { return FSMTPPage; }
  TConSetInviaPage* InviaPage() const { return FInviaPage; }

  TDM& DM() const { return FDM; }
  TSettingsIni& Settings() const { return FSettings; }
  TMainForm& Form() const { return FForm; }
  TConSetConnection& TestConnection() { return FTestConnection; }

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // Loads every page from the settings file.
  void FormCreate();
  // The key preview; true when the key was consumed.
  bool FormKeyDown(QWidget* target, QKeyEvent* key);

  TDM& FDM;
  TSettingsIni& FSettings;
  TMainForm& FForm;
  TConSetConnection FTestConnection;
  QTabWidget* FPageControl = nullptr;
  TConSetSQLPage* FSQLPage = nullptr;
  TConSetSMTPPage* FSMTPPage = nullptr;
  TConSetInviaPage* FInviaPage = nullptr;
  bool FBusy = false;
};
