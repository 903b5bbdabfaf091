/*
 * Runs a worker on its own thread, logs an exception that leaves it, and queues the end callback
 * to the context object or, without one, to the application object.
 */
#include "exporter/TWorkerThread.h"

#include "applib/AppLib.h"

#include <QCoreApplication>

#include <pthread.h>

using namespace Qt::StringLiterals;

TWorkerThread::TWorkerThread(QString name, std::unique_ptr<TWorker> worker,
                             std::function<void()> onEnd, QObject* context)
    : FName(std::move(name)),
      FWorker(std::move(worker)),
      FOnEnd(std::move(onEnd)),
      FContext(context)
{
  // Started in the body, once the members that Body reads are initialised.
  FThread = std::thread([this] { Body(); });
}

TWorkerThread::~TWorkerThread()
{
  if (FThread.joinable())
    FThread.join();
}

QByteArray TWorkerThread::ThreadName(const QString& name)
{
  // Linux rejects a longer name instead of shortening it, so the cut is made here, in bytes.
  return name.toUtf8().left(15);
}

void TWorkerThread::Body()
{
  const QString own = FWorker->ThreadName();
  pthread_setname_np(pthread_self(), ThreadName(own.isEmpty() ? FName : own).constData());
  try {
    FWorker->Execute();
  } catch (const std::exception& error) {
    LogServiceError(QString::fromUtf8(error.what()));
  } catch (...) {
    LogServiceError(u"Unknown exception in "_s + FName);
  }
  // Set before the callback is queued, so the callback finds Finished() true.
  FFinished = true;
  if (FContext)
    QMetaObject::invokeMethod(FContext, FOnEnd, Qt::QueuedConnection);
  else if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, FOnEnd, Qt::QueuedConnection);
}
