#include "db/SqlScanner.h"

namespace db {

namespace {

bool IsIdentStart(QChar c)
{
  return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool IsIdentChar(QChar c)
{
  return IsIdentStart(c) || c.isDigit() || c == u'$';
}

bool IsBlank(QChar c)
{
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v';
}

}  // namespace

SqlScan ScanSql(QStringView text)
{
  SqlScan scan;
  const qsizetype n = text.size();
  qsizetype segmentBegin = 0;
  bool hasContent = false;
  bool atLineStart = true;
  qsizetype i = 0;

  auto identEnd = [&](qsizetype from) {
    qsizetype j = from;
    while (j < n && (IsIdentChar(text[j]) && text[j] != u'$'))
      ++j;
    return j;
  };

  while (i < n) {
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();

    if (c == u'\n') {
      atLineStart = true;
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    // Line comment.
    if (c == u'-' && next == u'-') {
      while (i < n && text[i] != u'\n')
        ++i;
      continue;
    }
    // Block comment; PostgreSQL nests them.
    if (c == u'/' && next == u'*') {
      int depth = 1;
      i += 2;
      while (i < n && depth > 0) {
        if (text[i] == u'/' && i + 1 < n && text[i + 1] == u'*') {
          ++depth;
          i += 2;
        } else if (text[i] == u'*' && i + 1 < n && text[i + 1] == u'/') {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      }
      atLineStart = false;
      continue;
    }

    const bool lineStart = atLineStart;
    atLineStart = false;

    if (c == u';') {
      scan.Statements.push_back({segmentBegin, i, hasContent});
      segmentBegin = i + 1;
      hasContent = false;
      ++i;
      continue;
    }
    hasContent = true;

    // String literal; E'...' takes backslash escapes, standard strings double the quote.
    if (c == u'\'') {
      const bool escapes = i > 0 && (text[i - 1] == u'E' || text[i - 1] == u'e') &&
                           (i < 2 || !IsIdentChar(text[i - 2]));
      ++i;
      while (i < n) {
        if (escapes && text[i] == u'\\') {
          i += 2;
          continue;
        }
        if (text[i] == u'\'') {
          if (i + 1 < n && text[i + 1] == u'\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      continue;
    }
    // Quoted identifier.
    if (c == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      continue;
    }
    // Dollar-quoted body: $$...$$ or $tag$...$tag$ (not $1, not inside an identifier).
    if (c == u'$' && (i == 0 || !IsIdentChar(text[i - 1]))) {
      qsizetype j = i + 1;
      if (j < n && IsIdentStart(text[j]))
        j = identEnd(j);
      if (j < n && text[j] == u'$') {
        const QStringView tag = text.mid(i, j - i + 1);
        const qsizetype close = text.indexOf(tag, j + 1);
        i = close < 0 ? n : close + tag.size();
        continue;
      }
      ++i;
      continue;
    }
    // Parameter, cast or assignment.
    if (c == u':') {
      if (next == u':') {
        i += 2;
        while (i < n && text[i] == u':')
          ++i;
        continue;
      }
      if (next == u'=') {
        i += 2;
        continue;
      }
      if (i + 1 < n && IsIdentStart(next) && next.unicode() < 0x80) {
        const qsizetype end = identEnd(i + 1);
        scan.Params.push_back({i, end - i, text.mid(i + 1, end - i - 1).toString()});
        i = end;
        continue;
      }
      ++i;
      continue;
    }
    // Macro at the start of a line.
    if (c == u'&' && lineStart && i + 1 < n && IsIdentStart(next) && next.unicode() < 0x80) {
      const qsizetype end = identEnd(i + 1);
      scan.Macros.push_back({i, end - i, text.mid(i + 1, end - i - 1).toString()});
      i = end;
      continue;
    }
    // Identifiers and numbers are skipped whole, so that "a:b" style text inside them is not
    // split and "E'" is only recognised at an identifier's start.
    if (IsIdentStart(c)) {
      qsizetype j = i + 1;
      while (j < n && IsIdentChar(text[j]) && text[j] != u'\'')
        ++j;
      // Let the loop see a quote that directly follows E, U&, B or X prefixes.
      i = j;
      continue;
    }
    ++i;
  }
  scan.Statements.push_back({segmentBegin, n, hasContent});
  return scan;
}

}  // namespace db
