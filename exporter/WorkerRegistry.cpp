/*
 * Maps class names to factories, so that a worker can be made from its name and a RunSettings. The
 * table is built on the first call and shared by later ones.
 */
#include "exporter/WorkerRegistry.h"

#include "exporter/styles/TPriceListXMLStyle1.h"

using namespace Qt::StringLiterals;

namespace {

// The lambda captures nothing and moves its own copy of the settings into the worker, which the
// caller then owns.
template <typename Worker>
WorkerFactory Make()
{
  return [](RunSettings settings) { return std::make_unique<Worker>(std::move(settings)); };
}

}  // namespace

const TWorkerRegistry& ProductionWorkerRegistry()
{
  // Every class a launcher starts. The styles fill their factories (and the pool styles their
  // planners) as they are built.
  static const TWorkerRegistry registry = {
      {u"TPriceListXMLStyle1"_s, Make<TPriceListXMLStyle1>(), {}},
      {u"TPriceListXMLStyleEB1"_s, Make<TPriceListXMLStyleEB1>(), {}},
      {u"TPriceListXMLStyle2"_s, {}, {}},    {u"TPriceListXMLStyleEB2"_s, {}, {}},
      {u"TPriceListXMLStyle3"_s, {}, {}},    {u"TPriceListXMLStyleEB3"_s, {}, {}},
      {u"TPriceListXMLStyle4"_s, {}, {}},    {u"TPriceListXMLStyleEB4"_s, {}, {}},
      {u"TPriceListXMLStyle5"_s, {}, {}},    {u"TPriceListXMLStyleEB5"_s, {}, {}},
      {u"TPriceListXMLStyle6"_s, {}, {}},    {u"TPriceListXMLStyleEB6"_s, {}, {}},
      {u"TPriceListXMLStyle7"_s, {}, {}},    {u"TPriceListXMLStyleEB7"_s, {}, {}},
      {u"TPriceListXMLStyle8"_s, {}, {}},    {u"TPriceListXMLStyle9"_s, {}, {}},
      {u"TPriceListXMLStyle10"_s, {}, {}},   {u"TPriceListXMLStyle11"_s, {}, {}},
      {u"TPriceListXMLStyleEB11"_s, {}, {}},
  };
  return registry;
}

// Names must match exactly, case included, and the first of two equal entries wins. The result
// points into the registry, so it is valid only while that lives unchanged; null means the name is
// not listed.
const TWorkerClass* FindWorkerClass(const TWorkerRegistry& registry, const QString& className)
{
  for (const TWorkerClass& entry : registry)
    if (entry.ClassName == className)
      return &entry;
  return nullptr;
}
