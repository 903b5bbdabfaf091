#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

// The service object: its name and display name, and the start and stop handlers that systemd's
// notify protocol drives. The initialisation and the shutdown routine are handed in (they belong
// to the main window), so the protocol can be tested on its own.
//
// Threads: ServiceStart and ServiceStop run on the main thread; the shutdown routine runs on the
// termination thread while the main loop keeps serving, so that the parts of it that belong to
// the main thread can be handed there.
class THbXMLExportService : public QObject
{
  Q_OBJECT

public:
  static inline const QString Name = QStringLiteral("HbXMLExport");
  static inline const QString DisplayName = QStringLiteral("Harbora XML Export");
  static constexpr int WaitHintMs = 10000;

  // initialise: runs the initialisation in service mode, returns whether the service counts as
  // started (AppStarted). shutDown: the shutdown routine.
  THbXMLExportService(std::function<bool()> initialise, std::function<void()> shutDown,
                      QObject* parent = nullptr);
  ~THbXMLExportService() override;

  // Runs the initialisation; reports READY=1 when it counts as started, else a failure status.
  // With READY=1 the status becomes "Running" only when DatabaseUp says so; otherwise the
  // status the host set during the initialisation ("Waiting for the database") stays, and the
  // host reports "Running" once both connections are up.
  bool ServiceStart();

  // Whether both database connections are up after the initialisation; empty: they count as up.
  std::function<bool()> DatabaseUp;

  // Starts the shutdown on the termination thread; after each slice of WaitHint less 1000 ms
  // that ends with the shutdown still running, asks systemd for more time. Emits Stopped once the
  // routine has ended. A second stop request while stopping changes nothing.
  void ServiceStop();
  // True from READY=1 until the stop request (what the notification-area icon follows).
  bool IsRunning() const { return FRunning; }

  // Length of one wait slice (tests shorten it).
  int SliceMs = WaitHintMs - 1000;

Q_SIGNALS:
  void Stopped();

private:
  void CheckTermination();

  std::function<bool()> FInitialise;
  std::function<void()> FShutDown;
  std::thread FTermination;
  std::atomic<bool> FTerminated{false};
  bool FStopping = false;
  bool FRunning = false;
  QTimer FSlice;
};
