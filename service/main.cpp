// Entry point of HbXMLExport: one executable that runs as a systemd service, as a desktop
// program, or installs and removes its unit.

#include "exporter/WorkerRegistry.h"
#include "service/HostMain.h"

int main(int argc, char** argv)
{
  RunHost(argc, argv, ProductionWorkerRegistry());
}
