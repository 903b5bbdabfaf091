#pragma once

#include "exporter/RunSettings.h"
#include "exporter/TWorkerThread.h"

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class TMainForm;

// Makes a worker for one run from its copy of the settings.
using WorkerFactory = std::function<std::unique_ptr<TWorker>(RunSettings settings)>;

// A pool style's planner: runs on the main thread at launch and returns one work list per worker
// to start (none: no work). Raises on failure.
using PoolPlanner =
    std::function<std::vector<std::any>(TMainForm& form, const RunSettings& settings)>;

// One worker class of the registry.
struct TWorkerClass
{
  QString ClassName;
  WorkerFactory Factory;  // empty until the class is built
  PoolPlanner Planner;    // pool styles 5 and 10 only
};

using TWorkerRegistry = std::vector<TWorkerClass>;

// The worker classes of the style table, by class name (the scheduler looks its factories up
// here, so tests can hand in their own); a class whose factory is empty is launched up to the
// creation of its worker and then stops.
const TWorkerRegistry& ProductionWorkerRegistry();

// The entry of a class, or nullptr.
const TWorkerClass* FindWorkerClass(const TWorkerRegistry& registry, const QString& className);
