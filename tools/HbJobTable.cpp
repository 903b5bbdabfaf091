// The demo's job-table tool, built with the tree so that the file's layout has one definition:
//   HbJobTable write <home> <folder> <url>   writes <home>/XMLExport.qmf: style 1 active every
//                                            minute into <folder>, no early-booking time, Zip 0;
//                                            the other styles as new rows are
//   HbJobTable lastrun <home> <style>        prints the style's LastRun ("" when never launched)

#include "common/HomeFolder.h"
#include "data/TJobTable.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc >= 3) {
    const QString path = JoinPath(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(TJobTable::kFileName));
    TJobTable table;
    Status status = table.Load(path);
    if (argc == 5 && std::strcmp(argv[1], "write") == 0 && status) {
      status = table.PostFields(1, {{fiActive, 1},
                                    {fiTimePeriod, 1},
                                    {fiZip, 0},
                                    {fiFilePath, QString::fromLocal8Bit(argv[3])},
                                    {fiURL, QString::fromLocal8Bit(argv[4])}});
      if (status)
        status = table.Save();
    } else if (argc == 4 && std::strcmp(argv[1], "lastrun") == 0 && status) {
      const std::optional<TJobRow> row = table.RowOfStyle(std::atoi(argv[3]));
      if (row && row->LastRun().isValid())
        std::printf("%s\n", qPrintable(row->LastRun().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
      return 0;
    } else if (status) {
      status = Status::Error(u"usage: HbJobTable write <home> <folder> <url> | lastrun <home> <style>"_s);
    }
    if (!status) {
      std::fprintf(stderr, "HbJobTable: %s\n", qPrintable(status.Message()));
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: HbJobTable write <home> <folder> <url> | lastrun <home> <style>\n");
  return 2;
}
