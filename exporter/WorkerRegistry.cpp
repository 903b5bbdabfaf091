/*
 * Flattens the launchers of the style table into one list, built on the first call and shared from
 * then on, and finds entries in it by class name.
 */
#include "exporter/WorkerRegistry.h"

#include "exporter/StyleTable.h"

const TWorkerRegistry& ProductionWorkerRegistry()
{
  // The classes of the style table's launchers, in its order.
  static const TWorkerRegistry registry = [] {
    TWorkerRegistry classes;
    for (const TStyle& style : StyleTable())
      for (const TStyleLauncher& launcher : style.Launchers)
        classes.push_back({launcher.ClassName, launcher.Factory, launcher.Planner});
    return classes;
  }();
  return registry;
}

const TWorkerClass* FindWorkerClass(const TWorkerRegistry& registry, const QString& className)
{
  // A class name listed twice yields its first entry.
  for (const TWorkerClass& entry : registry)
    if (entry.ClassName == className)
      return &entry;
  return nullptr;
}
