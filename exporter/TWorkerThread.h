#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// What an export run does on its own thread.
class TWorker
{
public:
  virtual ~TWorker() = default;
  // The run. An exception that leaves it is caught by the thread and written to the event log.
  virtual void Execute() = 0;
  // The thread's name; empty: the class name the launcher gives.
  virtual QString ThreadName() const { return {}; }
};

// The thread of one worker: named after its class (as far as the 15 characters Linux allows),
// it runs the worker's Execute and then hands the run's end to the main thread exactly once,
// whatever Execute did.
//
// Ownership: the thread owns its worker; its owner (a launcher slot or the pool list, main
// thread) frees it only once Finished() is true, or the destructor waits for the thread.
class TWorkerThread
{
public:
  // onEnd runs on the main thread, queued; the thread does not wait for it. With a context the
  // call belongs to that object: it is dropped when the context is destroyed before it runs (the
  // context's owner joins the thread first, so the call is queued before that).
  TWorkerThread(QString name, std::unique_ptr<TWorker> worker, std::function<void()> onEnd,
                QObject* context = nullptr);
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  const QString& Name() const { return FName; }
  bool Finished() const { return FFinished.load(); }
  TWorker& Worker() { return *FWorker; }

  // The Linux thread name for a class name (at most 15 bytes).
  static QByteArray ThreadName(const QString& name);

private:
  void Body();

  QString FName;
  std::unique_ptr<TWorker> FWorker;
  std::function<void()> FOnEnd;
  QObject* FContext;
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};
