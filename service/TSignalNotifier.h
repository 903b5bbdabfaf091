#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread: the handler only writes the
// signal number into a pipe, which a socket notifier of the main loop reads.
class TSignalNotifier : public QObject
{
  Q_OBJECT

public:
  explicit TSignalNotifier(QObject* parent = nullptr);
  ~TSignalNotifier() override;

Q_SIGNALS:
  void StopRequested(int signalNumber);

private:
  void ReadPipe();

  QSocketNotifier* FNotifier = nullptr;
};
