#pragma once

#include "common/TList.h"

#include <QString>

struct TLoginResult
{
  bool Authenticated = false;
  QString Description;
  QString AuthKey;
};

// The agency login of the data providers.
class TLogin
{
public:
  TLogin() = delete;

  // Checks the active agency user (Agency, User) on the bound connection against Pwd (exact
  // comparison) and its expiry (the bound clock's now), and opens a session in Sessions() under a
  // new token "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (random, version 4). Refusals come back in
  // Description with Authenticated false and no token: "Failure" (an empty DB, User or Pwd; no
  // query), "No such user defined, account disabled!", "Wrong password is entered!", "Sorry, but
  // your password is expired!". Errors of the query raise.
  static IGarbageCollector<TLoginResult> tryLogin(const QString& DB, const QString& Agency,
                                                  const QString& User, const QString& Pwd);

  // A new token in the form above.
  static QString NewToken();
};
