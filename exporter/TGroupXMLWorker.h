#pragma once

#include "db/Statement.h"
#include "exporter/TXMLFileWorker.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What a group style (one file per hotel, holiday package, market and operator) says about
// itself beyond its files.
struct TGroupStyle : TXMLFileStyle
{
  QString StyleName;           // "MerlinX": the warnings' and notices' name of the style
  QString GroupComponent;      // "MerlinNewQry": the group list's template
  QString GroupObjectName;     // the group list's object name ("MerlinLoopQry" in early booking)
  QString GroupSql;            // its text; empty: the compiled-in template GroupComponent
  QString PriceListComponent;  // "MerlinQry"
  QString PriceListSql;        // its text; empty: the compiled-in template of that name
  QString PriceListMacro;      // "MerlinMacro": the price list's filter macro
  QString MarkObjectName;      // the failure mark's object name ("TmpQry" in early booking)
  bool LatestEB = true;        // the price list takes the client switch LatestEB
};

// The group loop of the group styles: the group list (its macros and the price list's filter
// from the run's flags), the price list per group in up to three attempts, then publishing and
// market-keyed booking through TXMLFileWorker, or the failure mark. The loop always goes on:
//
//   outcome of a group                   normal run          early-booking run
//   file written                         booked              booked; handled
//   no price (hasPrice 0)                marked              marked; handled
//   under 400 bytes three times          marked              marked; handled
//   nothing three times, prices said     marked              nothing (shortfall)
//   exception                            logged (message)    nothing (shortfall)
//
// A group without a market is never exported (its booking would be package-keyed): one warning.
//
// A lost session: the group list and the name look-ups are repeated by the layer (they read
// only); the mark is repeated here once, the price-list attempt is run again (not counted), the
// booking unless it already landed. A second loss in one group fails that group; a failed
// reconnect ends the run as after its loop.
class TGroupXMLWorker : public TXMLFileWorker
{
public:
  struct Group
  {
    QString Hotel;
    QString HolPack;
    QString Market;
    QString Operator;
    int RecId = 0;  // the hotel's record id, when the group list returns it ("RecId")
  };

  TGroupXMLWorker(RunSettings settings, TGroupStyle style);

  // The filter of the price list's catalogue packages as the run builds it from its flags
  // (" and " followed by conditions on CP, or empty). Pure; any thread.
  static QString PriceListFilter(const RunSettings& settings);

protected:
  void Run() override;

  // Before each price-list attempt of a group, also before an attempt repeated after a lost
  // session; it may set the price list's own parameters. A session it loses itself is handed to
  // Lost(losses). Nothing by default.
  virtual void BeforeAttempt(const Group&, db::Statement& /*priceList*/, int& /*losses*/) {}
  // After a non-empty document of a group that has prices, before the size test; the style may
  // rewrite document. Nothing by default.
  virtual void AfterDocument(const Group&, QByteArray&) {}

  const TGroupStyle FStyle;

private:
  enum class Outcome { Written, NoPrice, TooSmall, Nothing };

  std::vector<Group> GroupList();
  std::optional<std::vector<Group>> TryGroupList();
  Outcome CreateXML(const Group& group, int& losses);
  void Mark(const Group& group, int& losses);

  // The run's commands, owned by TExportWorker.
  db::Statement* FPriceListQry = nullptr;
  db::Statement* FMarkQry = nullptr;
  QString FPriceListFilter;
};
