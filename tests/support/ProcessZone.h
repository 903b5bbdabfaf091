#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Puts the process into another local time zone (TZ) for one scope and restores the old one.
// Qt's local time follows TZ at once. Not for tests that run threads meanwhile.
class ProcessZone
{
public:
  explicit ProcessZone(const char* zone)
  {
    if (const char* old = std::getenv("TZ")) {
      FHadOld = true;
      FOld = old;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ProcessZone()
  {
    if (FHadOld)
      ::setenv("TZ", FOld.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ProcessZone(const ProcessZone&) = delete;
  ProcessZone& operator=(const ProcessZone&) = delete;

private:
  bool FHadOld = false;
  std::string FOld;
};
