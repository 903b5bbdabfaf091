#include "exporter/TGroupXMLWorker.h"

#include "applib/AppLib.h"
#include "applib/SqlUtils.h"
#include "common/EventLog.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "exporter/SearchMacros.h"

using namespace Qt::StringLiterals;

namespace {

// The failure mark: every market-keyed booking of the group under this style reads 'deleted'.
// Other styles' bookings of the group keep theirs.
const QString kMarkSql =
    u"update CatXMLExp set FileName = 'deleted'\n"
    " where CatPackID = 0 and Hotel = :Hotel and HolPack = :HolPack\n"
    "   and Market = :Market and Operator = :Operator and StyleNo = :StyleNo"_s;

}  // namespace

TGroupXMLWorker::TGroupXMLWorker(RunSettings settings, TGroupStyle style)
    : TXMLFileWorker(std::move(settings), style), FStyle(std::move(style))
{
}

QString TGroupXMLWorker::PriceListFilter(const RunSettings& settings)
{
  for (const auto& [name, text] : SearchMacros(settings, SearchVariant::Group))
    if (name == u"MerlinMacro")
      return text;
  return {};
}

std::vector<TGroupXMLWorker::Group> TGroupXMLWorker::GroupList()
{
  const RunSettings& s = Settings();
  db::Query list(Connection(),
                 FStyle.GroupSql.isEmpty() ? SqlTemplate(FStyle.GroupComponent) : FStyle.GroupSql,
                 FStyle.GroupObjectName);
  list.SetRepeatOnConnectionLoss(true);  // reads only
  // The early-booking run leaves StyleNo NULL: every priced group, no re-export request.
  if (s.EarlyBooking)
    list.ParamByName(u"StyleNo").SetNull(db::FieldType::ftSmallInt);
  else
    list.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(FStyle.StyleNo));
  SetSearchMacros(list, s, SearchVariant::Group);
  std::vector<Group> groups;
  list.Open();
  const int recId = list.FieldIndex(u"RecId");
  for (; !list.Eof(); list.Next())
    groups.push_back(
        {list.FieldByName(u"Hotel").AsString(), list.FieldByName(u"HolPack").AsString(),
         list.FieldByName(u"Market").AsString(), list.FieldByName(u"Operator").AsString(),
         recId < 0 ? 0 : list.Field(recId).AsInteger()});
  return groups;
}

std::optional<std::vector<TGroupXMLWorker::Group>> TGroupXMLWorker::TryGroupList()
{
  // A failing group list ends the run without an entry (the layer already repeated it once
  // after a lost session).
  try {
    return GroupList();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

TGroupXMLWorker::Outcome TGroupXMLWorker::CreateXML(const Group& group, int& losses)
{
  db::Statement& q = *FPriceListQry;
  Outcome last = Outcome::Nothing;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    QByteArray document;
    bool written = false;
    for (;;) {
      BeforeAttempt(group, q, losses);
      q.SetMacro(FStyle.PriceListMacro, FPriceListFilter);
      q.ParamByName(u"Hotel").SetString(group.Hotel);
      q.ParamByName(u"HolPack").SetString(group.HolPack);
      q.ParamByName(u"Market").SetString(group.Market);
      q.ParamByName(u"Operator").SetString(group.Operator);
      if (FStyle.LatestEB)
        q.ParamByName(u"LatestEB").SetSmallInt(Settings().LatestEB ? 1 : 0);
      q.ParamByName(u"hasEB").SetSmallInt(0);
      q.ParamByName(u"hasPrice").SetSmallInt(1);
      document.clear();
      try {
        written = q.ExecuteXml(document);
        break;
      } catch (const db::EDatabaseError& error) {
        if (!error.IsConnectionLost())
          throw;
        // The attempt runs again in the new session; the lost one does not count.
        Lost(losses);
      }
    }
    const bool hasPrice = q.ParamByName(u"hasPrice").GetValue().AsInteger() != 0;
    if (!hasPrice)
      return Outcome::NoPrice;
    if (!written || document.isEmpty()) {
      last = Outcome::Nothing;
      continue;
    }
    AfterDocument(group, document);
    WithEB = q.ParamByName(u"hasEB").GetValue().AsInteger() == 1;
    db::Connection& c = Connection();
    const QString prefix = MakeSafeFileNamePart(group.Hotel, u"Hotel"_s, c) + u'_' +
                           MakeSafeFileNamePart(group.HolPack, u"HolPack"_s, c) + u'_' +
                           MakeSafeFileNamePart(group.Market, u"Market"_s, c) + u'_' +
                           MakeSafeFileNamePart(group.Operator, u"Operator"_s, c) +
                           FStyle.FilePart + (WithEB ? u"EB_"_s : QString());
    // A write failure raises: the group fails, it is never taken for a small document.
    if (Publish(document, prefix))
      return Outcome::Written;
    last = Outcome::TooSmall;
  }
  return last;
}

void TGroupXMLWorker::Mark(const Group& group, int& losses)
{
  if (!FMarkQry)
    FMarkQry = &MakeCommand<db::Statement>(kMarkSql, FStyle.MarkObjectName);
  for (;;) {
    FMarkQry->ParamByName(u"Hotel").SetString(group.Hotel);
    FMarkQry->ParamByName(u"HolPack").SetString(group.HolPack);
    FMarkQry->ParamByName(u"Market").SetString(group.Market);
    FMarkQry->ParamByName(u"Operator").SetString(group.Operator);
    FMarkQry->ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(FStyle.StyleNo));
    try {
      FMarkQry->Execute();
      return;
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      // The mark sets one value: repeating it after a lost reply changes nothing more.
      Lost(losses);
    }
  }
}

void TGroupXMLWorker::Run()
{
  const bool early = Settings().EarlyBooking;
  BeginRun();
  const std::optional<std::vector<Group>> listed = TryGroupList();
  if (!listed)
    return;
  const std::vector<Group>& groups = *listed;
  FPriceListFilter = PriceListFilter(Settings());
  FPriceListQry = &MakeCommand<db::Statement>(
      FStyle.PriceListSql.isEmpty() ? SqlTemplate(FStyle.PriceListComponent) : FStyle.PriceListSql,
      FStyle.PriceListComponent);
  FPriceListQry->ParamByName(u"hasEB").SetInOut(true);
  FPriceListQry->ParamByName(u"hasPrice").SetInOut(true);
  FMarkQry = nullptr;

  // Returns whether the group counts as handled (the early-booking notice compares them).
  ExportRows(int(groups.size()), [&](int index, int& losses) {
    const Group& group = groups[size_t(index)];
    if (group.Market.isEmpty()) {
      // An empty market would select the package-keyed booking, which for package 0 overwrites
      // the hotel's group rows.
      EventLog::Instance().Write(EventType::etWarning, kServiceName,
                                 u"%1 group %2/%3/%4 has no market; not exported"_s.arg(
                                     FStyle.StyleName, group.Hotel, group.HolPack, group.Operator));
      return false;
    }
    try {
      switch (CreateXML(group, losses)) {
        case Outcome::Written:
          Book({0, group.Hotel, group.HolPack, group.Market, group.Operator}, losses);
          return true;
        case Outcome::NoPrice:
        case Outcome::TooSmall:
          Mark(group, losses);
          return true;
        case Outcome::Nothing:
          if (early)
            return false;
          Mark(group, losses);
          return true;
      }
      return false;
    } catch (const RunAborted&) {
      throw;
    } catch (const std::exception& error) {
      // The normal run names the group's failure; the early-booking run only counts it.
      if (!early)
        LogServiceError(QString::fromStdString(error.what()));
      throw;
    }
  });
  EndRun();
}
