// Entry point of the mail tests: the mail library's global set-up before any thread, as the host
// does it. SIGPIPE keeps its default action, so a sender that let it through would end the run.
#include "tests/support/SuiteGuard.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  curl_global_init(CURL_GLOBAL_DEFAULT);
  ::testing::InitGoogleTest(&argc, argv);
  InstallSuiteSetUpGuard();
  QCoreApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  curl_global_cleanup();
  return result;
}
