#pragma once

#include "exporter/ui/TConSetPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The page "SMTP Options": the notices' mail settings, saved into the settings file and the data
// module, and a test mail to the administrator's address.
class TConSetSMTPPage : public TConSetPage
{
  Q_OBJECT

public:
  explicit TConSetSMTPPage(TConSetForm& form);

  void Load();

  // Saves and closes the dialog.
  void SMTPSaveClick();
  // Saves, then sends the test mail by SMTP on a pooled thread while the main loop runs on; the
  // dialog waits, its controls disabled.
  void SendTestMailClick();

  QLineEdit* SMTPServer = nullptr;
  QLineEdit* SMTPPort = nullptr;
  QLineEdit* SMTPAccount = nullptr;
  QLineEdit* SMTPPass = nullptr;
  QCheckBox* SMTPAuthentication = nullptr;
  QLineEdit* SMTPAdminMailAddr = nullptr;
  QPushButton* SMTPSave = nullptr;
  QPushButton* SMTPClose = nullptr;
  QPushButton* SendTestMail = nullptr;

  // Bounds of the test mail; tests shorten them.
  int ConnectTimeoutSeconds = -1;  // -1: the mail settings' defaults
  int TotalTimeoutSeconds = -1;

private:
  // All fields checked, then the section written and the data module's fields set. False (with
  // its warning shown) when nothing was saved.
  bool SaveMailSettings();
};
