// Test entry point: one QCoreApplication for the tests that need an event loop or QProcess.
#include "tests/support/SuiteGuard.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  InstallSuiteSetUpGuard();
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
