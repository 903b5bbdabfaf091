#pragma once

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

// A test suite with a database of its own (one per suite and process), copied from the demo back
// office. Derive as class FooTest : public DatabaseTest<FooTest> {}.
template <typename Suite>
class DatabaseTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    Storage() = std::make_unique<TestDatabase>(
        QString::fromUtf8(suite ? suite->name() : "suite"));
  }
  static void TearDownTestSuite() { Storage().reset(); }

  static TestDatabase& Db() { return *Storage(); }

private:
  static std::unique_ptr<TestDatabase>& Storage()
  {
    static std::unique_ptr<TestDatabase> db;
    return db;
  }
};
