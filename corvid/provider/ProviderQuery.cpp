#include "corvid/provider/ProviderQuery.h"

#include "common/Helper.h"
#include "db/DbHelper.h"

#include <exception>

using db::Value;
using db::VarIIf;

namespace provider_query {

Value Name(const char* name)
{
  return Value::String(QString::fromLatin1(name));
}

Value IdFilter(int id)
{
  return VarIIf(id > 0, Value::Integer(id), Value::Null(db::FieldType::ftInteger));
}

Value DateFilter(const QDateTime& date)
{
  return VarIIf(date > THelper::MinDate(), Value::DateTime(date),
                Value::Null(db::FieldType::ftDateTime));
}

Value TextFilter(const QString& text)
{
  return VarIIf(!text.isEmpty(), Value::String(text), Value::Null(db::FieldType::ftString));
}

IXMLNode Render(const char* sql, const TDataSetArgs& Args, const char16_t* Root, QString& ErrorMsg,
                const std::function<void(db::Query&)>& prepare)
{
  try {
    auto query = TDatabaseManager::CreateDataSet(CorvidSql(QString::fromLatin1(sql)), Args, false);
    if (prepare)
      prepare(*query);
    query->Open();
    return TDatabaseManager::DataSetToXML(*query, QString::fromUtf16(Root));
  } catch (const std::exception& error) {
    ErrorMsg = QString::fromUtf8(error.what());
    return {};
  }
}

std::optional<TGlobalVars> Session(const QString& Token, QString& ErrorMsg)
{
  auto session = Sessions().Find(Token);
  if (!session)
    ErrorMsg = QStringLiteral("Token is invalid");
  return session;
}

}  // namespace provider_query
