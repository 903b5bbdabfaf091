#pragma once

#include "common/TList.h"
#include "common/XMLNode.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Value.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// The connection and clock of the data providers on the calling thread. The style-9 worker binds
// its own connection for the length of a feed run; a provider call on a thread without a binding
// raises std::runtime_error("No data connection").
struct TDataBinding
{
  db::Connection* Connection = nullptr;
  std::function<QDateTime()> Now;
};

// Binds Connection and Now for the calling thread while it lives and restores the previous
// binding afterwards. REQUIRES: Connection outlives the scope and belongs to this thread.
class TDataConnectionScope
{
public:
  TDataConnectionScope(db::Connection& Connection, std::function<QDateTime()> Now);
  ~TDataConnectionScope();
  TDataConnectionScope(const TDataConnectionScope&) = delete;
  TDataConnectionScope& operator=(const TDataConnectionScope&) = delete;

private:
  TDataBinding FPrevious;
};

// The bound connection; raises "No data connection" without a binding.
db::Connection& DataConnection();
// The feed's "now": the bound clock.
QDateTime DataNow();

// The providers' SQL texts by name (corvid/provider/sql); std::out_of_range for an unknown name.
const QString& CorvidSql(const QString& name);

// Alternating parameter names (string values) and parameter values.
using TDataSetArgs = std::vector<db::Value>;

// Runs SQL with named parameters on the bound connection and renders results as XML node trees.
// The providers' statements only read, so each query asks the layer to repeat it after a lost
// session.
class TDatabaseManager
{
public:
  TDatabaseManager() = delete;

  static IGarbageCollector<db::Query> CreateDataSet(const QString& SQL, bool AutoOpen);
  // Args alternate a name and a value. An odd count raises "Invalid dataset parameters.". A name
  // that the SQL does not use is ignored; a later pair of the same name wins; a NULL value binds
  // a NULL of its own type.
  static IGarbageCollector<db::Query> CreateDataSet(const QString& SQL, const TDataSetArgs& Args,
                                                    bool AutoOpen);

  // The rows of an open DataSet under a new document's root element TableName, one "ROW" per
  // record with one element per column (see the .cpp for the texts). Raises
  // "DatasetToXMLString: rootTag must not be empty" for a blank TableName and
  // "Unsupported column type in column <name>" for a column type it cannot render. The current
  // record is restored afterwards.
  static IXMLNode DataSetToXML(db::Query& DataSet, const QString& TableName);
};
