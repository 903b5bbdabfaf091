// THelper::EnumerateNode against a plain pugixml sibling loop doing the same read (an attribute
// as text), over 200,000 children; and EnumerateNode's cost per child at 200,000 against 20,000,
// which shows whether the walk stays linear. Each variant runs several times, interleaved; the
// fastest run counts. Targets: at most 3x the plain loop; cost per child within 1.5x.

#include "common/Helper.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <pugixml.hpp>

using Clock = std::chrono::steady_clock;

namespace {

QByteArray RoomList(int children)
{
  QByteArray xml = "<Hotel>";
  xml.reserve(children * 40);
  for (int i = 0; i < children; ++i) {
    xml += "<Room Room=\"R";
    xml += QByteArray::number(i);
    xml += "\" Price=\"";
    xml += QByteArray::number(i * 37 % 5000);
    xml += "\"/>";
  }
  return xml + "</Hotel>";
}

// Seconds of the fastest of rounds runs of each variant, interleaved.
void Measure(int rounds, const std::vector<std::function<void()>>& variants,
             std::vector<double>& best)
{
  best.assign(variants.size(), 1e300);
  for (int r = 0; r < rounds; ++r) {
    for (size_t v = 0; v < variants.size(); ++v) {
      const auto t0 = Clock::now();
      variants[v]();
      best[v] = std::min(best[v], std::chrono::duration<double>(Clock::now() - t0).count());
    }
  }
}

}  // namespace

int main(int argc, char** argv)
{
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const int large = smoke ? 2000 : 200000;
  const int small = large / 10;
  const int rounds = smoke ? 2 : 15;

  IXMLDocument largeDoc, smallDoc;
  if (!IXMLDocument::LoadFromBytes(RoomList(large), largeDoc) ||
      !IXMLDocument::LoadFromBytes(RoomList(small), smallDoc))
    return 2;
  pugi::xml_document plain;
  const QByteArray largeXml = RoomList(large);
  if (!plain.load_buffer(largeXml.constData(), size_t(largeXml.size())))
    return 2;

  qint64 sum = 0;
  const TMtdHelper<IXMLNode> read = [&](const IXMLNode& room, bool&) {
    sum += room.Attribute(u"Room").size();
  };
  const IXMLNode largeRoot = largeDoc.DocumentElement();
  const IXMLNode smallRoot = smallDoc.DocumentElement();
  const std::vector<std::function<void()>> variants = {
      [&] { THelper::EnumerateNode(largeRoot, read); },
      [&] {
        for (pugi::xml_node room = plain.document_element().first_child(); room;
             room = room.next_sibling())
          sum -= QString::fromUtf8(room.attribute("Room").value()).size();
      },
      [&] {
        // Ten walks, so that the small document takes as long as one large walk.
        for (int k = 0; k < 10; ++k)
          THelper::EnumerateNode(smallRoot, read);
      },
  };
  std::vector<double> best;
  Measure(rounds, variants, best);

  const double ratio = best[0] / best[1];
  const double perChildLarge = best[0] / large;
  const double perChildSmall = best[2] / (10.0 * small);
  const double linear = perChildLarge / perChildSmall;
  std::printf(
      "EnumerateNodeBench: %d children: EnumerateNode %.1f ns, plain loop %.1f ns per child;"
      " %d children: EnumerateNode %.1f ns per child\n",
      large, perChildLarge * 1e9, best[1] / large * 1e9, small, perChildSmall * 1e9);
  const char* unchecked = "not checked (smoke run)";
  std::printf("EnumerateNodeBench: against the plain loop %.2f (target <= 3.00): %s\n", ratio,
              smoke ? unchecked : (ratio <= 3.0 ? "holds" : "FAILS"));
  std::printf("EnumerateNodeBench: cost per child %d vs %d %.2f (target <= 1.50): %s\n", large,
              small, linear, smoke ? unchecked : (linear <= 1.5 ? "holds" : "FAILS"));
  if (sum == 42)  // keeps the reads from being optimised away
    std::printf("\n");
  return smoke || (ratio <= 3.0 && linear <= 1.5) ? 0 : 1;
}
