#include "common/Helper.h"

#include "common/EConvertError.h"
#include "common/ZipWriter.h"

#include <QFileInfo>

#include <memory>
#include <stdexcept>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

using namespace Qt::StringLiterals;

namespace {

std::string PcreMessage(int code)
{
  PCRE2_UCHAR text[256];
  if (pcre2_get_error_message(code, text, sizeof text) < 0)
    return "PCRE2 error " + std::to_string(code);
  return reinterpret_cast<const char*>(text);
}

struct PatternDeleter
{
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

// "<[^>]*>" in byte mode, not UTF mode: "<" and ">" never occur inside a UTF-8 sequence, so the
// matches are the same, and byte mode cannot fail on text that is not UTF-8. Compiled once; a
// compiled pattern may be shared between threads.
const pcre2_code* TagPattern()
{
  static const std::unique_ptr<pcre2_code, PatternDeleter> pattern = [] {
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("<[^>]*>"),
                                         PCRE2_ZERO_TERMINATED, 0, &code, &offset, nullptr);
    if (!compiled)
      throw std::runtime_error(PcreMessage(code));
    return std::unique_ptr<pcre2_code, PatternDeleter>(compiled);
  }();
  return pattern.get();
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

}  // namespace

void THelper::EnumerateXMLData(const IXMLDocument& Data, const TMtdHelper<IXMLNode>& Enum)
{
  EnumerateNode(Data.DocumentElement(), Enum);
}

void THelper::EnumerateNode(const IXMLNode& Data, const TMtdHelper<IXMLNode>& Enum)
{
  if (Data.IsNull() || !Enum)
    return;
  // The last child at the start bounds the walk, so that appended children are not visited.
  const pugi::xml_node last = Data.FNode.last_child();
  if (!last)
    return;
  // One handle is reused for every child: a callback that keeps a child copies the handle.
  IXMLNode item(Data.FDocument, Data.FNode.first_child());
  bool Continue = true;
  for (;;) {
    const bool atLast = item.FNode == last;
    Enum(item, Continue);
    if (!Continue || atLast)
      return;
    item.FNode = item.FNode.next_sibling();
    if (!item.FNode)
      return;
  }
}

IList<IXMLNode> THelper::WhereNode(const IXMLNode& Data, const TFuncWhere<IXMLNode>& Expr)
{
  IList<IXMLNode> result = TList<IXMLNode>::Create();
  if (!Expr)
    return result;
  EnumerateNode(Data, [&](const IXMLNode& child, bool&) {
    if (Expr(child))
      result->Add(child);
  });
  return result;
}

Status THelper::UnzipFile(const QString& FileName, const QString& Filter, const UnzipLimits& Limits)
{
  Q_UNUSED(Filter);
  return ExtractZipArchive(FileName, QFileInfo(FileName).path(), Limits);
}

Status THelper::ZipFile(const QString& pSourceFile, const QString& pTargetPath)
{
  Q_UNUSED(pTargetPath);
  return WriteZipArchive(pSourceFile + u".zip"_s, QFileInfo(pSourceFile).fileName(), pSourceFile);
}

QByteArray THelper::StripHTML(const QByteArray& HTML, bool AllowHarmlessTags)
{
  if (HTML.isEmpty())
    return {};
  QByteArray text;
  if (AllowHarmlessTags) {
    text = HTML;
  } else {
    // Removing never lengthens the text: its size and the terminating zero suffice.
    text.resize(HTML.size() + 1);
    PCRE2_SIZE length = static_cast<PCRE2_SIZE>(text.size());
    const int rc = pcre2_substitute(
        TagPattern(), reinterpret_cast<PCRE2_SPTR>(HTML.constData()),
        static_cast<PCRE2_SIZE>(HTML.size()), 0, PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr,
        reinterpret_cast<PCRE2_SPTR>(""), 0, reinterpret_cast<PCRE2_UCHAR*>(text.data()), &length);
    if (rc < 0)
      throw std::runtime_error(PcreMessage(rc));
    text.resize(static_cast<qsizetype>(length));
  }
  // After the tags, so that "&nb<i>sp;" goes whole.
  text.replace("&nbsp;", "");
  return text;
}

QString THelper::StripHTML(const QString& HTML, bool AllowHarmlessTags)
{
  return QString::fromUtf8(StripHTML(HTML.toUtf8(), AllowHarmlessTags));
}

QByteArray THelper::HTTPDecode(const QByteArray& HTML)
{
  // Every byte the rules look at is ASCII, so walking UTF-8 bytes copies other characters whole.
  QByteArray result;
  result.reserve(HTML.size());
  const qsizetype n = HTML.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = HTML[i];
    if (c != '%') {
      result += c;
      continue;
    }
    if (i + 1 < n && HTML[i + 1] == '%') {
      result += '%';
      ++i;
      continue;
    }
    if (i + 2 >= n)
      return {};
    const int high = HexDigit(HTML[i + 1]);
    const int low = HexDigit(HTML[i + 2]);
    if (high < 0 || low < 0) {
      throw EConvertError(
          u"HTTPDecode: invalid escape \"%1\""_s.arg(QString::fromUtf8(HTML.constData() + i, 3)));
    }
    const int code = high * 16 + low;
    if (code < 0x80) {
      result += static_cast<char>(code);
    } else {
      result += static_cast<char>(0xC0 | (code >> 6));
      result += static_cast<char>(0x80 | (code & 0x3F));
    }
    i += 2;
  }
  return result;
}

QString THelper::HTTPDecode(const QString& HTML)
{
  return QString::fromUtf8(HTTPDecode(HTML.toUtf8()));
}

QDateTime THelper::XSNow()
{
  return QDateTime(QDate(1, 1, 1), QTime(0, 0));
}

QDateTime THelper::MinDate()
{
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}
