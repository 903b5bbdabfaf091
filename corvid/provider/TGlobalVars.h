#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <optional>

enum class TAuthTypes { atAdmin, atUser, atNone };

// One logged-in agency user, as the login fills it.
struct TGlobalVars
{
  TAuthTypes AuthType = TAuthTypes::atAdmin;
  QString connString;
  bool IsAlwaysOnSupport = false;
  QString SlaveString;
  QString dbName;
  QString customRegID;
  QString webLogID;
  QString AgencyID;
  QString AgencyName;
  QString UserID;
  QString UserName;
  QString IPaddress;
  QString HostName;
  QString OprOffice;
  QString Operator_;
  QString Market;
  bool BlackList = false;
  QString MainOffice;
  QString MainOfficeName;
  QString SaleCur;
  bool isB2CAgency = false;
  QString hbVersion;
  QString webVersion;
  bool WebService = false;
  bool AgreementCheck = false;
  bool ContractCheck = false;
};

// The session store: session records by token, tokens compared exactly. Guarded by a mutex, so
// that a reader on one thread and the feed on another never race; the feed removes the sessions
// it opened, so the store does not grow from run to run.
class TApp
{
public:
  void Add(const QString& Token, TGlobalVars Vars);
  // A copy of the session, or nothing for an unknown token.
  std::optional<TGlobalVars> Find(const QString& Token) const;
  void Remove(const QString& Token);
  int Count() const;
  void Clear();

private:
  mutable std::mutex FLock;
  std::map<QString, TGlobalVars> FItems;  // REQUIRES: FLock held
};

// The process's one session store.
TApp& Sessions();
