#pragma once

#include "data/TJobTable.h"
#include "data/TParamTable.h"
#include "exporter/RunSettings.h"
#include "exporter/StyleTable.h"

#include <QString>

#include <array>

class TMainForm;
class TSettingsIni;

// The main thread's state that a launch copies into a worker's run settings: each style's fields
// as its last launch copied them from its job row and parameter row, the HbS flag, the image
// folder and URL. Build makes the copy a worker gets.
//
// REQUIRES: main thread.
class TRunSettingsBuilder
{
public:
  // A launch of the style: its fields from its rows now (the error address only for launchers
  // that take it; HbS only for the style that has it).
  void CopyFields(const TStyle& style, const TStyleLauncher& launcher, const TJobRow& row,
                  const TStyleParams& params);

  // The image folder and URL as the settings file holds them now, each with a trailing "/" when
  // not empty. While the file cannot be read they keep their values.
  void ReadImageFolder(const TSettingsIni& ini);

  // The copy a worker of the class gets. The channel back (log lines, restart) reaches the form,
  // which joins every worker before it goes.
  RunSettings Build(TMainForm& form, const QString& ClassName, int Style, bool EarlyBooking) const;

  const TStyleFields& Fields(int Style) const { return FStyleFields.at(Style); }
  qint16 XMLHbS() const { return FXMLHbS; }
  const QString& XmlImageFilesPath() const { return FXmlImageFilesPath; }
  const QString& XmlImageFilesUrl() const { return FXmlImageFilesUrl; }

private:
  std::array<TStyleFields, 12> FStyleFields;  // index = style 1..11
  qint16 FXMLHbS = 0;
  QString FXmlImageFilesPath;
  QString FXmlImageFilesUrl;
};
