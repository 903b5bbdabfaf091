/*
 * Runs Qt's event delivery through GuardedCall; an event whose handler throws is logged and
 * reported as not handled.
 */
#include "applib/GuardedCoreApplication.h"

#include "applib/ExceptionGuard.h"

GuardedCoreApplication::GuardedCoreApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv)
{
}

bool GuardedCoreApplication::notify(QObject* receiver, QEvent* event)
{
  bool handled = false;
  GuardedCall([&] { handled = QCoreApplication::notify(receiver, event); });
  return handled;
}
