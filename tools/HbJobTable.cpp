// The job-table tool of the demo and the tests, built with the tree so that the file's layout
// has one definition:
//   HbJobTable write <home> <style> <Field>=<value>...
//       sets fields of the style's row in <home>/XMLExport.qmf (a missing file starts as the
//       default table) and saves it. Fields by name without regard to case: Active, TimePeriod,
//       HotelBase, IncPEB, Zip, PEBExportTime ("HH:mm" or "HH:mm:ss"), FilePath, ErrMail, URL,
//       B2B, B2C, Market, ImageFilesPath, ImageFilesUrl, ThreadCount. An empty value makes a
//       number or a time NULL; a text field takes it as "". Each value is checked as the
//       program checks it; on any error nothing is written.
//   HbJobTable lastrun <home> <style>
//       prints the style's LastRun ("" when never launched)

#include "common/HomeFolder.h"
#include "data/TJobTable.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kUsage =
    "usage: HbJobTable write <home> <style> <Field>=<value>... | lastrun <home> <style>";

// "<Field>=<value>" as a field and the value PostFields checks.
Status ParseAssignment(const QString& argument, TJobFieldIndex& field, QVariant& value)
{
  const qsizetype equals = argument.indexOf(u'=');
  if (equals <= 0)
    return Status::Error(u"\"%1\" is no <Field>=<value>"_s.arg(argument));
  const QString name = argument.left(equals);
  const int index = JobFieldIndex(name);
  if (index < 0)
    return Status::Error(u"there is no field \"%1\""_s.arg(name));
  if (index == fiStyle || index == fiLastRun)
    return Status::Error(u"the field %1 is not written by this tool"_s.arg(name));
  field = static_cast<TJobFieldIndex>(index);
  const QString text = argument.mid(equals + 1);
  if (text.isEmpty() && JobFields()[index].Kind != TJobFieldKind::jkString)
    value = QVariant();
  else
    value = text;
  return Status::Ok();
}

// The style number of an argument, 0 when it is none.
int StyleOf(const char* argument)
{
  bool ok = false;
  const int style = QString::fromLocal8Bit(argument).toInt(&ok);
  return ok && style > 0 ? style : 0;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const bool write = argc >= 4 && std::strcmp(argv[1], "write") == 0;
  const bool lastRun = argc == 4 && std::strcmp(argv[1], "lastrun") == 0;
  if (!write && !lastRun) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  const int style = StyleOf(argv[3]);
  Status status =
      style > 0
          ? Status::Ok()
          : Status::Error(u"\"%1\" is no style number"_s.arg(QString::fromLocal8Bit(argv[3])));
  std::vector<std::pair<TJobFieldIndex, QVariant>> values;
  for (int i = 4; write && status && i < argc; ++i) {
    TJobFieldIndex field = fiActive;
    QVariant value;
    status = ParseAssignment(QString::fromLocal8Bit(argv[i]), field, value);
    values.emplace_back(field, value);
  }
  TJobTable table;
  if (status)
    status = table.Load(
        JoinPath(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(TJobTable::kFileName)));
  if (status && write) {
    status = table.PostFields(style, values);
    if (status)
      status = table.Save();
  } else if (status) {
    const std::optional<TJobRow> row = table.RowOfStyle(style);
    if (row && row->LastRun().isValid())
      std::printf("%s\n", qPrintable(row->LastRun().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
  }
  if (!status) {
    std::fprintf(stderr, "HbJobTable: %s\n", qPrintable(status.Message()));
    return 1;
  }
  return 0;
}
