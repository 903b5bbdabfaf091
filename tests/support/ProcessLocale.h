#pragma once

#include <clocale>
#include <string>

// Puts the process into another locale (LC_ALL) for one scope and restores the old one. Not for
// tests that run threads meanwhile.
class ProcessLocale
{
public:
  explicit ProcessLocale(const char* locale) : FOld(std::setlocale(LC_ALL, nullptr))
  {
    FActive = std::setlocale(LC_ALL, locale) != nullptr;
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, FOld.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;
  bool Active() const { return FActive; }

private:
  std::string FOld;
  bool FActive = false;
};
