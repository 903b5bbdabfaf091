#pragma once

#include <QString>

// The main window as the data module sees it: what the data module's handlers write back.
class TDMHost
{
public:
  virtual ~TDMHost() = default;

  // The client registration id read after a connect (empty when absent).
  virtual void SetCustomRecID(const QString& CustomRecID) = 0;
};
