#pragma once

#include <QCoreApplication>

// The headless application object: every event it delivers (timers, queued calls, socket
// notifiers) runs inside the exception guard, so no exception leaves an event handler.
class GuardedCoreApplication : public QCoreApplication
{
public:
  GuardedCoreApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
