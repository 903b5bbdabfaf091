// A test build of the program: the same host and core with test workers for every class, so that
// pools, restarts and shutdowns can be driven as a real process. Environment:
//   HB_TEST_WORKER      "end" (default), "block" (until the process ends) or "throw"
//   HB_TEST_POOL_LISTS  how many work lists the pool planners return (default 1)
//   HB_TEST_RUN_NOW     a run-now button to press once the initialisation is done
//   HB_TEST_PIDFILE     a file that every process started with it appends "<pid> <argument count>"
//   to
// The run-now button and the pool size are removed from the environment, so that a restarted
// process does not repeat them.

#include "exporter/TMainForm.h"
#include "service/HostMain.h"

#include <QFile>

#include <unistd.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

class ProcessTestWorker : public TWorker
{
public:
  explicit ProcessTestWorker(QByteArray behaviour) : FBehaviour(std::move(behaviour)) {}
  void Execute() override
  {
    if (FBehaviour == "throw")
      throw std::runtime_error("test worker failed");
    if (FBehaviour == "block")
      for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
  }

private:
  QByteArray FBehaviour;
};

QByteArray Take(const char* name)
{
  const QByteArray value = qgetenv(name);
  qunsetenv(name);
  return value;
}

}  // namespace

int main(int argc, char** argv)
{
  const QByteArray behaviour = qgetenv("HB_TEST_WORKER");
  const int lists = qEnvironmentVariableIntValue("HB_TEST_POOL_LISTS") > 0
                        ? qEnvironmentVariableIntValue("HB_TEST_POOL_LISTS")
                        : 1;
  const QString runNow = QString::fromUtf8(Take("HB_TEST_RUN_NOW"));
  const QByteArray pidFile = qgetenv("HB_TEST_PIDFILE");
  qunsetenv("HB_TEST_POOL_LISTS");
  if (!pidFile.isEmpty()) {
    QFile file(QString::fromLocal8Bit(pidFile));
    if (file.open(QIODevice::Append))
      file.write(QByteArray::number(::getpid()) + ' ' + QByteArray::number(argc - 1) + '\n');
  }

  static TWorkerRegistry registry = ProductionWorkerRegistry();
  for (TWorkerClass& entry : registry) {
    entry.Factory = [behaviour](RunSettings) {
      return std::make_unique<ProcessTestWorker>(behaviour);
    };
    if (entry.ClassName == u"TPriceListXMLStyle5"_s || entry.ClassName == u"TPriceListXMLStyle10"_s)
      entry.Planner = [lists](TMainForm&, const RunSettings&) {
        return std::vector<std::any>(static_cast<size_t>(lists), std::any(0));
      };
  }
  RunHost(argc, argv, registry, [runNow](TMainForm& form) {
    if (!runNow.isEmpty())
      form.RunNow(runNow);
  });
}
