/*
 * Compares a produced XML document with a stored fixture byte for byte and turns a mismatch into a
 * readable failure. Parsing has no part in that verdict: pugixml re-indents both documents for the
 * failure text and, separately, serves a check that a document parses at all.
 */
#include "tests/data/TemplatesTest.h"

#include <QDir>

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

namespace templates_test {

// Falls back to the raw bytes when the document does not parse, so a malformed result can still be
// shown in a failure.
std::string Indented(const QByteArray& document)
{
  pugi::xml_document doc;
  if (!doc.load_buffer(document.constData(), static_cast<size_t>(document.size())))
    return document.toStdString();
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
  return out.str();
}

bool Parses(const QByteArray& document, std::string* error)
{
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(document.constData(), static_cast<size_t>(document.size()));
  if (!result && error)
    *error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
  return static_cast<bool>(result);
}

::testing::AssertionResult SameDocument(const QString& name, const QByteArray& actual,
                                        const QString& folder)
{
  QByteArray expected = ReadFixture(folder, name + QStringLiteral(".xml"));
  // One final newline is dropped from the fixture, and nothing from actual.
  if (expected.endsWith('\n'))
    expected.chop(1);
  if (actual == expected)
    return ::testing::AssertionSuccess();

  const QString actualPath =
      QStringLiteral(HB_BINARY_DIR "/") + name + QStringLiteral(".actual.xml");
  QFile out(actualPath);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    out.write(actual);

  qsizetype offset = 0;
  while (offset < actual.size() && offset < expected.size() && actual[offset] == expected[offset])
    ++offset;
  // With the first difference at offset 100 the excerpts cover bytes 40 to 159; at offset 20 they
  // start at 0. If one document is the beginning of the other, offset is the shorter length.
  const qsizetype from = std::max<qsizetype>(0, offset - 60);
  return ::testing::AssertionFailure()
         << "document " << name.toStdString() << ".xml differs at offset " << offset
         << " (written to " << actualPath.toStdString() << ")\n"
         << "  expected: ..." << expected.mid(from, 120).toStdString() << "\n"
         << "  actual:   ..." << actual.mid(from, 120).toStdString() << "\n"
         << "expected document:\n"
         << Indented(expected) << "actual document:\n"
         << Indented(actual);
}

}  // namespace templates_test
