#pragma once

#include "corvid/TCorvidXML.h"
#include "exporter/TExportWorker.h"

// Style 9 "Corvid": once a day, the Corvid feed for the configured markets on the worker's own
// connection, every report of the feed a line of the main window's log. The feed writes all
// files; the worker books nothing.
class TPriceListXMLStyle9 : public TExportWorker
{
public:
  explicit TPriceListXMLStyle9(RunSettings settings);

  // "21.03.2019 03:00:15 [CZLUMOMAR]: Bitti" in the system's date-time text.
  static QString ProgressLine(const THistory& H);

protected:
  // Binds the connection and the run's clock for the data providers, then runs the feed.
  void Run() override;
  // The feed's run; tests replace it.
  virtual void RunFeed(TCorvidXML& Feed);

private:
  void ReportProgress(const THistory& H) const;
};
