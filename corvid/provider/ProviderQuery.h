#pragma once

#include "common/XMLNode.h"
#include "corvid/provider/TDatabaseManager.h"
#include "corvid/provider/TGlobalVars.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The steps every data provider (TStaticData, TNov, THotel) takes to answer from one of its
// queries: the session a token names, parameter values with "any" as a typed NULL, and a query
// run and rendered as XML. Internal to corvid/provider.
namespace provider_query {

// A parameter name of Args.
db::Value Name(const char* name);

// Filters that an absent value turns off: a typed NULL, which the queries read as "any". An id
// of 0 or less, a date not later than THelper::MinDate(), an empty text are absent.
db::Value IdFilter(int id);
db::Value DateFilter(const QDateTime& date);
db::Value TextFilter(const QString& text);

// Runs the provider text named sql with Args on the bound connection and renders its rows under
// Root (TDatabaseManager::DataSetToXML). prepare, when given, sets macros before the query opens.
// Any failure puts its message into ErrorMsg and answers the null node; nothing raises.
IXMLNode Render(const char* sql, const TDataSetArgs& Args, const char16_t* Root, QString& ErrorMsg,
                const std::function<void(db::Query&)>& prepare = {});

// The session of Token in Sessions(); none and "Token is invalid" in ErrorMsg when it is unknown.
std::optional<TGlobalVars> Session(const QString& Token, QString& ErrorMsg);

}  // namespace provider_query
