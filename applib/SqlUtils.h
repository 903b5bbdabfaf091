#pragma once

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Value.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// Values for the ":Name" parameters of a statement, by name.
using SqlParams = std::vector<std::pair<QString, db::Value>>;

// Runs Sql on Connection, statement by statement in autocommit: a failing later statement keeps
// the effects of the earlier ones. True when the INSERT, UPDATE, DELETE and MERGE statements
// changed at least one row together; selects and DDL count 0. Values from the back office or the
// settings go as parameters, never into the text. Errors raise db::EDatabaseError with the
// server's message and SQLSTATE; the connection stays usable.
//
// REQUIRES: the calling thread owns Connection.
bool ExecSQLCommand(db::Connection& Connection, const QString& Sql, const SqlParams& Params = {});

// Runs Command (its parameters and macros set) once, and again when the server ends it as a
// deadlock victim or a serialisation failure (SQLSTATE 40P01, 40001): at most 3 repeats, 50, 100
// and 200 ms apart, each written to the event log as the warning
// "<Component>: <server message> (retry <n> of 3)". Such a statement ran in a transaction of its
// own that the server rolled back whole, so repeating it is safe. Any other error, and the
// fourth conflict, raises db::EDatabaseError to the caller. Pause (the waits, in ms) is for
// tests; by default the calling thread sleeps.
//
// REQUIRES: the calling thread owns the command's connection; Command is one statement whose
// failure leaves nothing behind (one statement or one function call).
void ExecuteRetryingConflicts(db::Statement& Command, const QString& Component,
                              const std::function<void(int)>& Pause = {});

// Code made fit to be part of a file name. The blanks are deleted; when what remains holds a
// character that no file name may hold (NUL, codes 1 to 31 and 127, and \ / : * ? " < > |), or is
// "." or "..", those characters become blanks and, for the kinds "Hotel", "HolPack" and
// "Operator" (compared exactly), the part is "Err_" and the record id of that product instead:
// the row whose code equals Code as given wins, then the one whose code equals the blank-free
// code, the lowest id first; "Err_Err" when there is none. Only ASCII characters change.
//
// A clean code runs no query. The look-up's errors raise db::EDatabaseError.
//
// REQUIRES: the calling thread owns Connection (the worker's own).
QString MakeSafeFileNamePart(const QString& Code, const QString& Kind, db::Connection& Connection);
