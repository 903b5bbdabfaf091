#pragma once

#include "exporter/WorkerRegistry.h"

#include <functional>

class TMainForm;

// The whole life of the program: the application object for the environment, install mode, the
// service or desktop path with its initialisation, the main loop, and the end. afterStart runs on
// the main loop once the initialisation is done (test builds use it).
[[noreturn]] void RunHost(int argc, char** argv, const TWorkerRegistry& registry,
                          const std::function<void(TMainForm&)>& afterStart = {});
