#pragma once

#include <QApplication>

// The application object with a display: every event it delivers (timers, queued calls, clicks)
// runs inside the exception guard, so no exception leaves an event handler.
class GuardedApplication : public QApplication
{
public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
