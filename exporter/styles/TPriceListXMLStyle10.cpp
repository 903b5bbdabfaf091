/*
 * Keeps hotel sale prices current by running one statement per hotel. Control starts in Planner on
 * the main thread, which searches, keeps one entry per hotel and cuts the list into blocks. Each
 * block travels inside a std::any to a worker, where Entries unpacks it and Run works through it
 * in order.
 */
#include "exporter/styles/TPriceListXMLStyle10.h"

#include "applib/AppLib.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "exporter/TMainForm.h"

#include <QSet>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

TPriceListXMLStyle10::TPriceListXMLStyle10(RunSettings settings)
    : TExportWorker(std::move(settings))
{
}

QString TPriceListXMLStyle10::ThreadName() const
{
  return u"XMLStyle10#%1"_s.arg(Settings().WorkerNumber);
}

const THotelSaleList& TPriceListXMLStyle10::Entries() const
{
  // Refers to the list inside the settings without copying it; a WorkList of another type makes
  // the cast throw std::bad_any_cast.
  return std::any_cast<const THotelSaleList&>(Settings().WorkList);
}

QString TPriceListXMLStyle10::Prefix() const
{
  return u"Hotel Sale thread %1: "_s.arg(Settings().WorkerNumber);
}

std::pair<QString, QString> TPriceListXMLStyle10::MarketMacros(const QString& market)
{
  QStringList pieces = market.split(u',');
  // split returns at least one piece, even for an empty string, so last() has an element to look
  // at. A setting of A,,B, becomes the pieces A, empty and B, and the list 'A','','B'.
  if (pieces.last().isEmpty())
    pieces.removeLast();
  if (pieces.isEmpty())
    return {};
  QStringList literals;
  for (QString piece : pieces)
    literals.push_back(u'\'' + piece.replace(u'\'', u"''"_s) + u'\'');
  const QString list = literals.join(u',');
  return {u" and S.Market in (%1)"_s.arg(list), u" and Market in (%1)"_s.arg(list)};
}

std::vector<THotelSaleList> TPriceListXMLStyle10::SplitEntries(const THotelSaleList& entries,
                                                               int threadCount)
{
  std::vector<THotelSaleList> lists;
  // No entries means no workers, so the loop is skipped and the divisions by workers below are not
  // reached with zero.
  const size_t workers = std::min(entries.size(), size_t(std::max(threadCount, 1)));
  size_t next = 0;
  for (size_t k = 0; k < workers; ++k) {
    // The first entries.size() % workers blocks take one entry more: 10 entries over 4 workers
    // give sizes 3, 3, 2 and 2, starting at 0, 3, 6 and 8.
    const size_t size = entries.size() / workers + (k < entries.size() % workers ? 1 : 0);
    lists.emplace_back(entries.begin() + qsizetype(next), entries.begin() + qsizetype(next + size));
    next += size;
  }
  return lists;
}

std::vector<std::any> TPriceListXMLStyle10::Planner(TMainForm& form, const RunSettings&)
{
  const auto [market1, market2] = MarketMacros(form.DM->HbPrmQry.Row(10).Market);
  db::Query search(form.DM->MSConnection, SqlTemplate(u"SearchHotelSalesQry"_s),
                   u"SearchHotelSalesQry"_s);
  search.SetRepeatOnConnectionLoss(true);
  search.SetMacro(u"Market1", market1);
  search.SetMacro(u"Market2", market2);
  search.Open();
  THotelSaleList entries;
  QSet<QString> seen;
  for (; !search.Eof(); search.Next()) {
    const QString hotel = search.FieldByName(u"Hotel").AsString();
    // The first row of a hotel decides its market, so the order of the search result matters.
    if (seen.contains(hotel))
      continue;  // a hotel's further markets get no entry
    seen.insert(hotel);
    entries.push_back({hotel, search.FieldByName(u"Market").AsString()});
  }
  search.Close();
  std::vector<std::any> lists;
  for (THotelSaleList& list : SplitEntries(entries, form.ThreadCount()))
    lists.emplace_back(std::move(list));
  return lists;
}

void TPriceListXMLStyle10::ConnectFailed(const Status& reason)
{
  LogServiceError(
      Prefix() +
      u"no connection, %1 entries not run: %2"_s.arg(Entries().size()).arg(reason.Message()));
}

void TPriceListXMLStyle10::Run()
{
  const THotelSaleList& entries = Entries();
  auto& regenerate = MakeCommand<db::Statement>(SqlTemplate(u"Style10Qry"_s), u"Style10Qry"_s);
  // The statement checks again before it regenerates: a repeat never regenerates twice.
  regenerate.SetRepeatOnConnectionLoss(true);
  for (size_t i = 0; i < entries.size(); ++i) {
    const THotelSaleEntry& entry = entries[i];
    const QString text = entry.Hotel + u'-' + entry.Market;
    if (Settings().AddLogLine)
      Settings().AddLogLine(u"%1 : %2"_s.arg(Settings().WorkerNumber).arg(text));
    try {
      regenerate.ParamByName(u"Hotel").SetString(entry.Hotel);
      regenerate.ParamByName(u"Market").SetString(entry.Market);
      regenerate.Execute();
    } catch (const db::EDatabaseError& error) {
      // A lost connection would fail the remaining entries too, so it ends the loop; other
      // database errors concern one entry.
      if (error.IsConnectionLost()) {
        // The current entry counts as not run: a loss at index 2 of 5 entries reports 3.
        LogServiceError(Prefix() +
                        u"connection lost, %1 entries not run: %2"_s.arg(entries.size() - i)
                            .arg(error.Message()));
        return;
      }
      LogServiceError(Prefix() + text + u" failed: "_s + error.Message());
    } catch (const std::exception& error) {
      LogServiceError(Prefix() + text + u" failed: "_s + QString::fromUtf8(error.what()));
    }
  }
}
