#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;

// What the notification-area icon needs of the desktop shell: one icon with a tip, a context
// menu, and the activations the shell reports. The program's back end wraps QSystemTrayIcon;
// tests use one that records the calls.
class TTrayIconBackend
{
public:
  virtual ~TTrayIconBackend() = default;

  // Whether a notification area (status-notifier host or XEmbed tray) is there now.
  virtual bool IsAvailable() const = 0;
  // Shows the icon with its image and tip at once.
  virtual void Add(const QIcon& icon, const QString& tip) = 0;
  virtual void Delete() = 0;
  virtual void ModifyTip(const QString& tip) = 0;
  virtual void ModifyIcon(const QIcon& icon) = 0;
  // nullptr: no menu. The menu is not owned.
  virtual void SetContextMenu(QMenu* menu) = 0;

  // Set by the adapter; the back end calls it for each activation.
  std::function<void(QSystemTrayIcon::ActivationReason)> Activated;
};

// The back end over QSystemTrayIcon. REQUIRES: main thread, a QApplication.
class TQtTrayIconBackend : public TTrayIconBackend
{
public:
  TQtTrayIconBackend();

  bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void Add(const QIcon& icon, const QString& tip) override;
  void Delete() override { FIcon.hide(); }
  void ModifyTip(const QString& tip) override { FIcon.setToolTip(tip); }
  void ModifyIcon(const QIcon& icon) override { FIcon.setIcon(icon); }
  void SetContextMenu(QMenu* menu) override { FIcon.setContextMenu(menu); }

  const QSystemTrayIcon& Icon() const { return FIcon; }
  QSystemTrayIcon& Icon() { return FIcon; }

private:
  QSystemTrayIcon FIcon;
};
