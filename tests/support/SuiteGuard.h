#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// A failure in a suite's set-up makes GoogleTest skip the suite's tests, and CTest counts a
// skipped test as not failed. This listener ends the program with a failure instead, before any
// test of such a suite reports itself skipped.
class SuiteSetUpGuard : public ::testing::EmptyTestEventListener
{
public:
  void OnTestStart(const ::testing::TestInfo& test) override
  {
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    if (suite && suite->ad_hoc_test_result().Failed()) {
      std::fprintf(stderr, "[  FAILED  ] the set-up of suite %s failed (before %s)\n",
                   suite->name(), test.name());
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
};

inline void InstallSuiteSetUpGuard()
{
  ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteSetUpGuard);
}
