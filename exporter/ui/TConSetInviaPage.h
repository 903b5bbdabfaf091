#pragma once

#include "exporter/ui/TConSetPage.h"

class QLineEdit;
class QPushButton;

// The page "Invia Settings": the image folder and URL of the INVIA styles.
class TConSetInviaPage : public TConSetPage
{
  Q_OBJECT

public:
  explicit TConSetInviaPage(TConSetForm& form);

  void Load();
  // Writes both keys, then the core form reads them as the start does; the dialog stays open.
  void InviaSaveClick();

  QLineEdit* ImageFilesPath = nullptr;
  QLineEdit* ImageFilesUrl = nullptr;
  QPushButton* InviaSave = nullptr;
  QPushButton* InviaClose = nullptr;
};
