#include "corvid/provider/TDatabaseManager.h"

#include "common/DateTimeText.h"
#include "data/SqlTemplates.h"
#include "db/TypeOids.h"

#include <QDate>
#include <QTime>

#include <stdexcept>

// The embedded texts of corvid/provider/sql (generated).
const std::vector<SqlTemplateEntry>& CorvidSqlTable();

namespace {

thread_local TDataBinding tBinding;

using namespace db;

bool IsNameStart(QChar c)
{
  return c.isLetter() || c == u'_';
}

bool IsNameChar(QChar c)
{
  return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

// The column name made a valid XML name: characters no name may hold become "_", a first
// character that may not start a name becomes "z" ("1st col" gives "zst_col").
QString ElementName(const QString& field)
{
  QString name = field;
  for (QChar& c : name)
    if (!IsNameChar(c))
      c = u'_';
  if (name.isEmpty())
    return QStringLiteral("z");
  if (!IsNameStart(name[0]))
    name[0] = u'z';
  return name;
}

QString TimeText(const QTime& time)
{
  return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString CellText(const db::Value& value, unsigned int oid, const QString& column)
{
  switch (oid) {
    case kText:
    case kVarchar:
    case kBpchar:
    case kName:
      return value.AsString();
    case kInt2:
    case kInt4:
    case kInt8:
      return QString::number(value.AsLargeInt());
    case kFloat4:
    case kFloat8:
    case kNumeric: {
      const double number = oid == kNumeric ? value.AsString().toDouble() : value.AsFloat();
      // QString::asprintf formats in the C locale whatever the process's locale.
      return QString::asprintf("%.15g", number);
    }
    case kDate:
      return value.AsDate().toString(QStringLiteral("yyyy-MM-dd"));
    case kTime:
      return TimeText(value.AsTime());
    case kTimestamp: {
      const QDateTime stamp = value.AsDateTime();
      const QString time = u'T' + TimeText(stamp.time());
      if (stamp.date() == QDate(1899, 12, 30))
        return time;
      return stamp.date().toString(QStringLiteral("yyyy-MM-dd")) + time;
    }
    case kBool:
      return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case kBytea:
      return QString::fromLatin1(value.AsBytes().toBase64());
    default:
      throw std::runtime_error("Unsupported column type in column " + column.toStdString());
  }
}

bool IsKnownOid(unsigned int oid)
{
  switch (oid) {
    case kText:
    case kVarchar:
    case kBpchar:
    case kName:
    case kInt2:
    case kInt4:
    case kInt8:
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kDate:
    case kTime:
    case kTimestamp:
    case kBool:
    case kBytea:
      return true;
    default:
      return false;
  }
}

}  // namespace

TDataConnectionScope::TDataConnectionScope(db::Connection& Connection,
                                           std::function<QDateTime()> Now)
    : FPrevious(std::move(tBinding))
{
  tBinding = TDataBinding{&Connection, std::move(Now)};
}

TDataConnectionScope::~TDataConnectionScope()
{
  tBinding = std::move(FPrevious);
}

db::Connection& DataConnection()
{
  if (!tBinding.Connection)
    throw std::runtime_error("No data connection");
  return *tBinding.Connection;
}

QDateTime DataNow()
{
  if (!tBinding.Connection)
    throw std::runtime_error("No data connection");
  return tBinding.Now ? tBinding.Now() : QDateTime::currentDateTime();
}

const QString& CorvidSql(const QString& name)
{
  for (const SqlTemplateEntry& entry : CorvidSqlTable())
    if (entry.Name == name)
      return entry.Text;
  throw std::out_of_range("no Corvid SQL text named " + name.toStdString());
}

IGarbageCollector<db::Query> TDatabaseManager::CreateDataSet(const QString& SQL, bool AutoOpen)
{
  return CreateDataSet(SQL, {}, AutoOpen);
}

IGarbageCollector<db::Query> TDatabaseManager::CreateDataSet(const QString& SQL,
                                                             const TDataSetArgs& Args,
                                                             bool AutoOpen)
{
  auto query = std::make_shared<db::Query>(DataConnection(), SQL, QStringLiteral("Corvid"));
  query->SetRepeatOnConnectionLoss(true);
  if (Args.size() % 2 != 0)
    throw std::runtime_error("Invalid dataset parameters.");
  for (size_t i = 0; i + 1 < Args.size(); i += 2) {
    if (db::Param* param = query->FindParam(Args[i].AsString()))
      param->SetValue(Args[i + 1]);
  }
  if (AutoOpen)
    query->Open();
  return query;
}

IXMLNode TDatabaseManager::DataSetToXML(db::Query& DataSet, const QString& TableName)
{
  if (TableName.trimmed().isEmpty())
    throw std::runtime_error("DatasetToXMLString: rootTag must not be empty");
  const int columns = DataSet.FieldCount();
  std::vector<QString> names;
  std::vector<unsigned int> oids;
  for (int c = 0; c < columns; ++c) {
    oids.push_back(DataSet.FieldTypeOid(c));
    if (!IsKnownOid(oids.back()))
      throw std::runtime_error("Unsupported column type in column " +
                               DataSet.FieldName(c).toStdString());
    names.push_back(ElementName(DataSet.FieldName(c)));
  }
  IXMLDocument document = IXMLDocument::Create();
  const IXMLNode root = document.AddChild(TableName);
  const int current = DataSet.RecNo();
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    const IXMLNode row = root.AddChild(u"ROW");
    for (int c = 0; c < columns; ++c) {
      const IXMLNode cell = row.AddChild(names[static_cast<size_t>(c)]);
      const db::Value value = DataSet.Field(c);
      if (value.IsNull()) {
        cell.SetAttribute(u"isEmpty", QStringLiteral("1"));
        continue;
      }
      const QString text = CellText(value, oids[static_cast<size_t>(c)], DataSet.FieldName(c));
      if (!text.isEmpty())
        cell.SetText(text);
    }
  }
  DataSet.First();
  for (int i = 0; i < current && !DataSet.Eof(); ++i)
    DataSet.Next();
  return root;
}
