/*
 * Gathers what a worker needs from the main thread into one RunSettings value. CopyFields and
 * ReadImageFolder store state in the builder, and Build combines it with the form's connections,
 * mail settings and client switches. CopyFields has to run before Build for the same launch, or
 * the worker gets the fields of an earlier launch or the defaults.
 */
#include "exporter/RunSettingsBuilder.h"

#include "corvid/TCorvidSettings.h"
#include "data/SettingsKeys.h"
#include "data/TSettingsIni.h"
#include "exporter/TMainForm.h"

void TRunSettingsBuilder::CopyFields(const TStyle& style, const TStyleLauncher& launcher,
                                     const TJobRow& row, const TStyleParams& params)
{
  // Stands before the CopiesFields test so that the two flags work independently. A launch of a
  // style without CopiesHbS leaves the last value in place.
  if (style.CopiesHbS)
    FXMLHbS = params.HbS ? 1 : 0;
  if (!style.CopiesFields)
    return;
  // The index is the style number itself, so slot 0 stays unused; at() throws for a number above
  // 11.
  TStyleFields& fields = FStyleFields.at(style.Style);
  fields.XMLFilePath = row.Text(fiFilePath);
  fields.XMLURL = row.Text(fiURL);
  fields.XMLZip = static_cast<qint16>(row.Int(fiZip));
  fields.XMLPEB = params.IncPEB ? 1 : 0;
  fields.XMLB2B = params.B2B ? 1 : 0;
  fields.XMLB2C = params.B2C ? 1 : 0;
  fields.XMLMarket = params.Market;
  // A style's runs share one slot, so an address copied by an early-booking launch stays there
  // through later normal launches; Build removes it from their copy.
  if (launcher.CopiesErrMail)
    fields.XMLErrMail = row.Text(fiErrMail);
}

void TRunSettingsBuilder::ReadImageFolder(const TSettingsIni& ini)
{
  using namespace settings_keys;
  // An empty folder stays empty: with a "/" appended it would name the root.
  QString path = ini.ReadString(kInviaSettings, kImageFilesPath, QString());
  QString url = ini.ReadString(kInviaSettings, kImageFilesUrl, QString());
  // A file that cannot be read gives only defaults: the values read before stay (the settings
  // object has logged the file once).
  if (ini.IsBroken())
    return;
  if (!path.isEmpty())
    path += u'/';
  if (!url.isEmpty())
    url += u'/';
  FXmlImageFilesPath = std::move(path);
  FXmlImageFilesUrl = std::move(url);
}

RunSettings TRunSettingsBuilder::Build(TMainForm& form, const QString& ClassName, int Style,
                                       bool EarlyBooking) const
{
  RunSettings settings;
  settings.ClassName = ClassName;
  settings.Style = Style;
  settings.EarlyBooking = EarlyBooking;
  // An unknown style gives null and keeps the default fields, so at() is not reached with a bad
  // index.
  const TStyle* style = FindStyle(Style);
  if (style && style->CopiesFields) {
    settings.Fields = FStyleFields.at(Style);
    // Only the runs whose launcher copies the address get it.
    const TStyleLauncher* launcher =
        FindLauncher(Style, EarlyBooking ? TRunVariant::rvEarlyBooking : TRunVariant::rvNormal);
    if (!launcher || !launcher->CopiesErrMail)
      settings.Fields.XMLErrMail.clear();
  }
  settings.XMLHbS = FXMLHbS;
  settings.ThreadCount = form.ThreadCount();
  // Without a data module the connections, database name, mail and Corvid settings keep their
  // defaults.
  if (const TDM* dm = form.DM.get()) {
    settings.MainConnection = dm->MainConnectionSettings();
    settings.ReadOnlyConnection = dm->ReadOnlyConnectionSettings();
    settings.DBName = dm->DataBaseName;
    settings.Mail = dm->GetMailSettings();
    // The feed reads its sections from this copy, never from the file; a hand-written password
    // is stored protected first.
    if (Style == 9 && dm->SettingsIni) {
      TCorvidSettings::ProtectPasswords(*dm->SettingsIni);
      settings.Corvid = TCorvidSettings::Read(*dm->SettingsIni, form.HomeFolderPath());
    }
  }
  settings.CustomRecID = form.CustomRecID();
  if (const std::shared_ptr<const TClientSwitches>& switches = form.ClientSwitches()) {
    settings.HotelOnly =
        TClientSwitches::IsListedIn(settings.CustomRecID, switches->HotelOnlyClients);
    settings.PoolHotelOnly =
        TClientSwitches::IsListedIn(settings.CustomRecID, switches->PoolHotelOnlyClients);
    settings.LatestEB =
        TClientSwitches::IsListedIn(settings.CustomRecID, switches->LatestEarlyBookingClients);
  }
  settings.XmlImageFilesPath = FXmlImageFilesPath;
  settings.XmlImageFilesUrl = FXmlImageFilesUrl;
  settings.WorkerClock = &form.SchedulerClock();
  TMainForm* channel = &form;
  settings.AddLogLine = [channel](const QString& line) { channel->AddLogLine(line); };
  settings.ClearLog = [channel] { channel->ClearLog(); };
  // The queued call returns to the worker at once, and Restart runs later in the form's own
  // thread.
  settings.RequestRestart = [channel] {
    QMetaObject::invokeMethod(
        channel, [channel] { channel->Restart(); }, Qt::QueuedConnection);
  };
  return settings;
}
