#pragma once

#include "db/ConnectionSettings.h"

#include <QString>

// A database of its own for one test suite, copied from the demo back office template
// (HB_TEST_TEMPLATE, "backoffice") on the throwaway server that the PG* variables name. Dropped
// when the object goes.
class TestDatabase
{
public:
  explicit TestDatabase(const QString& suite);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const QString& Name() const { return FName; }

  // Server and database for the layer; the login is the environment's (Authentication 1).
  db::ConnectionSettings Settings() const;
  // The same with the explicit login of the PG* variables (Authentication 0).
  db::ConnectionSettings PasswordSettings() const;

  // ServerName as the settings file holds it.
  static QString ServerName();

  // Runs SQL as the administrator on this database; throws std::runtime_error on failure.
  void Exec(const QString& sql) const;
  // Runs the SQL file tests/data/<path> of the source tree as Exec does; throws
  // std::runtime_error when it cannot be read.
  void ExecFixture(const QString& path) const;
  // Runs a query as the administrator and returns the first column of the first row ("" when none).
  QString Scalar(const QString& sql) const;

  // Runs SQL on the server's maintenance database.
  static void AdminExec(const QString& sql);

private:
  QString FName;
};
