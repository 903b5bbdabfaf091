#pragma once

#include "common/Status.h"
#include "common/TList.h"
#include "common/TMtdHelper.h"
#include "common/XMLNode.h"
#include "common/ZipReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// General helpers of the Corvid feed and its data providers: walking and filtering XML children,
// zip and unzip, cleaning hotel descriptions, the date that stands for "no date". Static members
// only. The helpers are safe on any thread: their only state is StripHTML's compiled pattern,
// made once. (The data-set walk and the variant helpers live with the data layer, in
// db/DbHelper.h.)
class THelper
{
public:
  THelper() = delete;

  // Walks the children of Data's document element as EnumerateNode does. A null document calls
  // nothing.
  static void EnumerateXMLData(const IXMLDocument& Data, const TMtdHelper<IXMLNode>& Enum);

  // Calls Enum for the children of Data in document order, following sibling links, until Enum
  // sets Continue to false (Continue starts true and is not reset between calls). The walk covers
  // the children present when it starts: children that Enum appends are not visited. The next
  // child is read after Enum returns. A null Data or an empty Enum calls nothing.
  // REQUIRES: Enum removes no child of Data.
  static void EnumerateNode(const IXMLNode& Data, const TMtdHelper<IXMLNode>& Enum);

  // A new list of the children of Data for which Expr answers true, in document order; empty
  // (never null) for an empty Expr or a null Data. What Expr throws passes on.
  static IList<IXMLNode> WhereNode(const IXMLNode& Data, const TFuncWhere<IXMLNode>& Expr);

  // Extracts every entry of the archive FileName into the archive's folder ("." when FileName
  // names none), overwriting; see ExtractZipArchive for the checks. Filter is not used.
  static Status UnzipFile(const QString& FileName, const QString& Filter,
                          const UnzipLimits& Limits = {});

  // Creates or replaces the archive pSourceFile + ".zip" holding pSourceFile as one entry named by
  // its bare file name (see WriteZipArchive). The source stays; pTargetPath is not used: the
  // archive always lies beside its source.
  static Status ZipFile(const QString& pSourceFile, const QString& pTargetPath);

  // Removes every tag ("<", anything but ">" including line breaks, ">"), then every exact
  // "&nbsp;". With AllowHarmlessTags only "&nbsp;" is removed. Works on UTF-8 bytes; bytes that
  // are not UTF-8 pass unchanged. Throws std::runtime_error with PCRE2's message should the
  // pattern engine fail.
  static QByteArray StripHTML(const QByteArray& HTML, bool AllowHarmlessTags);
  static QString StripHTML(const QString& HTML, bool AllowHarmlessTags);

  // Decodes URL escapes, walking UTF-8 bytes: "%%" gives "%"; "%" and two hexadecimal digits give
  // the character U+00XY (the code is not read as UTF-8: "%C3%A9" gives "Ã©"); "+" stays "+".
  // A "%" followed by fewer than two characters empties the whole result; one followed by two
  // characters that are not both hexadecimal digits throws EConvertError
  // 'HTTPDecode: invalid escape "%<c1><c2>"'.
  static QByteArray HTTPDecode(const QByteArray& HTML);
  static QString HTTPDecode(const QString& HTML);

  // 0001-01-01 00:00:00.
  static QDateTime XSNow();

  // 1899-12-30 00:00:00, local wall time as the data layer binds a timestamp: earlier than every
  // real date, so "later than MinDate" holds for all of them.
  static QDateTime MinDate();
};
