/*
 * Adds PrintTo overloads beside Qt's global types, where gtest finds them by argument-dependent
 * lookup, so failed comparisons show readable text.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable gtest output for Qt's text types.
inline void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
  *out << '"';
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes outside printable ASCII, quotes and backslashes are written in hex, high nibble first.
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
      const char digits[] = "0123456789ABCDEF";
      *out << "\\x" << digits[u >> 4] << digits[u & 15];
    } else {
      *out << c;
    }
  }
  *out << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
  *out << '{' << list.join(u", ").toStdString() << '}';
}
