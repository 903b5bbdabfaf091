#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace db {

// What a template text holds outside its string literals, quoted identifiers, dollar-quoted
// bodies and comments: ":Name" parameters (not "::" casts or ":="), "&Name" macros standing at the
// start of a line (after blanks), and the statements that top-level semicolons separate.
struct SqlScan
{
  struct Token
  {
    qsizetype Pos = 0;     // of the ':' or '&'
    qsizetype Length = 0;  // including the ':' or '&'
    QString Name;
  };
  struct Segment
  {
    qsizetype Begin = 0;
    qsizetype End = 0;        // exclusive, before the ';'
    bool HasContent = false;  // anything but blanks and comments
  };

  std::vector<Token> Params;
  std::vector<Token> Macros;
  std::vector<Segment> Statements;
};

SqlScan ScanSql(QStringView text);

}  // namespace db
