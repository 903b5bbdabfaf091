#pragma once

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

// A test suite with a database of its own (one per suite and process), copied from the demo back
// office. Derive as class FooTest : public DatabaseTest<FooTest> {}.
//
// A suite set-up that fails does not skip the tests (which CTest would count as passed): its
// error is kept, and every test that asks for the database fails with it.
template <typename Suite>
class DatabaseTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    try {
      Storage() =
          std::make_unique<TestDatabase>(QString::fromUtf8(suite ? suite->name() : "suite"));
      Suite::PrepareDatabase(*Storage());
    } catch (const std::exception& error) {
      Storage().reset();
      SetUpError() = error.what();
    }
  }
  static void TearDownTestSuite() { Storage().reset(); }

  // Rows every test of the suite starts from; derived suites hide it with their own.
  static void PrepareDatabase(TestDatabase&) {}

  static TestDatabase& Db()
  {
    if (!Storage())
      throw std::runtime_error("the suite's database could not be set up: " + SetUpError());
    return *Storage();
  }

private:
  static std::unique_ptr<TestDatabase>& Storage()
  {
    static std::unique_ptr<TestDatabase> db;
    return db;
  }
  static std::string& SetUpError()
  {
    static std::string error;
    return error;
  }
};
