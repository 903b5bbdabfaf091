/*
 * Checks that a worker thread reports its end to the main thread once, whether its body returns or
 * throws, and that the thread carries its class name. The end call arrives through the main
 * thread's event loop, so a test creates the thread first and then blocks in exec until the
 * callback quits the loop.
 */
#include "exporter/TWorkerThread.h"
#include "tests/support/EventLogCapture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>
#include <pthread.h>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

class LambdaWorker : public TWorker
{
public:
  explicit LambdaWorker(std::function<void()> body) : FBody(std::move(body)) {}
  void Execute() override { FBody(); }

private:
  std::function<void()> FBody;
};

}  // namespace

TEST(TWorkerThread, EndReachesTheMainThreadOnceWhateverTheBodyDid)
{
  EventLogCapture log;
  struct Case
  {
    const char* name;
    std::function<void()> body;
    int errors;
  };
  // The thrown int is no std::exception, so it is caught only if the thread handles any type;
  // uncaught, it would end the whole process.
  const std::vector<Case> cases = {
      {"returns", [] {}, 0},
      {"throws", [] { throw std::runtime_error("worker failed"); }, 1},
      {"throws anything", [] { throw 42; }, 1},
  };
  for (const Case& c : cases) {
    const int before = int(log.Entries().size());
    int ends = 0;
    bool onMainThread = false;
    QEventLoop loop;
    // The callback uses locals by reference, which is fine because exec returns only after it has
    // run.
    TWorkerThread thread(u"TPriceListXMLStyleEB11"_s, std::make_unique<LambdaWorker>(c.body), [&] {
      ++ends;
      onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
      loop.quit();
    });
    loop.exec();
    EXPECT_EQ(ends, 1) << c.name;
    EXPECT_TRUE(onMainThread) << c.name;
    EXPECT_TRUE(thread.Finished()) << c.name;
    EXPECT_EQ(int(log.Entries().size()) - before, c.errors) << c.name << log.Text();
  }
  // The int carries no text, so this message comes from the runtime_error alone.
  EXPECT_EQ(log.Count(u"worker failed"_s), 1);
}

TEST(TWorkerThread, ThreadIsNamedAfterItsClass)
{
  // The name crosses threads under a lock: the queued end call orders it too, but through Qt's
  // event queue, which the ThreadSanitizer build cannot see.
  std::mutex lock;
  // pthread_getname_np needs room for at least 16 bytes.
  char name[32] = {};
  QEventLoop loop;
  TWorkerThread thread(u"TPriceListXMLStyleEB1"_s, std::make_unique<LambdaWorker>([&] {
                         std::lock_guard<std::mutex> guard(lock);
                         pthread_getname_np(pthread_self(), name, sizeof name);
                       }),
                       [&] { loop.quit(); });
  loop.exec();
  std::lock_guard<std::mutex> guard(lock);
  // Linux keeps 15 characters of a thread name, so the 21 of "TPriceListXMLStyleEB1" are cut after
  // "St".
  EXPECT_STREQ(name, "TPriceListXMLSt");
}
