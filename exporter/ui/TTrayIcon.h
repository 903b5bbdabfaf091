#pragma once

#include "exporter/ui/TTrayIconBackend.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The notification-area icon of the main window: an adapter that keeps the icon's properties and
// calls its back end only on a change. While inactive, Hint, ShowHint and Icon are stored without
// a call and carried by the next add.
//
// Activations: back ends differ (an XEmbed tray sends Trigger then DoubleClick for a double
// click, others two Triggers), so an activation within the double-click interval of the previous
// one fires OnDblClick once and later ones nothing; otherwise Trigger fires OnClick and
// DoubleClick OnDblClick. A double click is thus always one OnClick and one OnDblClick.
//
// REQUIRES: main thread. The owner outlives the icon.
class TTrayIcon : public QObject
{
  Q_OBJECT

public:
  // Milliseconds of a monotonic clock (tests step it).
  using MsClock = std::function<qint64()>;

  // The tip is cut to this many UTF-16 units.
  static constexpr int kMaxTip = 127;

  TTrayIcon(QWidget* owner, std::unique_ptr<TTrayIconBackend> backend, MsClock clock = {});
  // Sets Active to false first: the icon goes with the object.
  ~TTrayIcon() override;

  // The program's icon (also the window's).
  static QIcon DefaultIcon();

  bool Active() const { return FActive; }
  void SetActive(bool active);
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& hint);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool showHint);
  const QIcon& Icon() const { return FIcon; }
  // A null icon takes the default.
  void SetIcon(const QIcon& icon);
  QMenu* PopupMenu() const { return FPopupMenu; }
  // Shown on a right click; not owned; a destroyed menu clears it.
  void SetPopupMenu(QMenu* menu);

  // The owner leaves (HideAppIcon) or rejoins (ShowAppIcon) the task bar; its visibility stays.
  void HideAppIcon();
  void ShowAppIcon();

  // Whether the shell has a notification area now.
  bool IsAvailable() const { return FBackend->IsAvailable(); }

  // The tip the shell shows: the hint cut to kMaxTip units (never inside a surrogate pair) when
  // ShowHint, else empty.
  QString Tip() const;

  // Interval within which a second activation is a double click; the style hints' by default.
  int DoubleClickIntervalMs = -1;

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  TTrayIconBackend& Backend() { return *FBackend; }

private:
  void HandleActivation(QSystemTrayIcon::ActivationReason reason);
  void SetOwnerTool(bool tool);

  QWidget* FOwner;
  std::unique_ptr<TTrayIconBackend> FBackend;
  MsClock FClock;
  QElapsedTimer FElapsed;
  bool FActive = false;
  QIcon FIcon;
  QString FHint;
  QPointer<QMenu> FPopupMenu;
  QMetaObject::Connection FMenuGone;
  bool FShowHint = true;
  bool FPreventClick = false;
  bool FHasLastActivation = false;
  qint64 FLastActivation = 0;
};
