#include "exporter/styles/TPriceListXMLStyle9.h"

#include "common/DateTimeText.h"
#include "corvid/provider/TDatabaseManager.h"

using namespace Qt::StringLiterals;

TPriceListXMLStyle9::TPriceListXMLStyle9(RunSettings settings) : TExportWorker(std::move(settings))
{
}

QString TPriceListXMLStyle9::ProgressLine(const THistory& H)
{
  return u"%1 [%2]: %3"_s.arg(DateTimeToStr(H.EndDate), H.Market, H.Message);
}

void TPriceListXMLStyle9::ReportProgress(const THistory& H) const
{
  // Posted: the worker does not wait for the main thread.
  if (Settings().AddLogLine)
    Settings().AddLogLine(ProgressLine(H));
}

void TPriceListXMLStyle9::Run()
{
  // The binding ends with the run, before the framework releases the connection.
  const TDataConnectionScope scope(Connection(), [this] { return Now(); });
  const RunSettings& s = Settings();
  TCorvidXML feed(s.Corvid.SourceFolder, s.Fields.XMLFilePath, QString(), s.Corvid.Markets,
                  s.Corvid, [this] { return Now(); });
  feed.Notification().push_back([this](const THistory& H) { ReportProgress(H); });
  RunFeed(feed);
}

void TPriceListXMLStyle9::RunFeed(TCorvidXML& Feed)
{
  Feed.Execute();
}
