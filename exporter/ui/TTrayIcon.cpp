/*
 * Keeps the tray icon's wanted state and turns it into back-end calls, while shell activations
 * come back through a callback into HandleActivation. The tip, icon and active flag are stored
 * first; the shell hears of them at once if the icon is active, otherwise at the next activation
 * through SetActive. The popup menu is the exception and goes to the back end even while inactive.
 * Click handling depends on the time and outcome of the previous activation, so one event cannot
 * be judged alone.
 */
#include "exporter/ui/TTrayIcon.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

using namespace Qt::StringLiterals;

TTrayIcon::TTrayIcon(QWidget* owner, std::unique_ptr<TTrayIconBackend> backend, MsClock clock)
    : FOwner(owner), FBackend(std::move(backend)), FClock(std::move(clock)), FIcon(DefaultIcon())
{
  if (!FClock) {
    FElapsed.start();
    FClock = [this] { return FElapsed.elapsed(); };
  }
  FBackend->Activated = [this](QSystemTrayIcon::ActivationReason reason) {
    HandleActivation(reason);
  };
}

TTrayIcon::~TTrayIcon()
{
  SetActive(false);
  // Cleared because the callback holds this; the back end is destroyed later, with the members.
  FBackend->Activated = nullptr;
}

QIcon TTrayIcon::DefaultIcon()
{
  return QIcon(u":/HbXMLExport.png"_s);
}

QString TTrayIcon::Tip() const
{
  if (!FShowHint)
    return {};
  if (FHint.size() <= kMaxTip)
    return FHint;
  // With a high surrogate at index 126 the cut falls to 126 units, dropping the whole pair.
  const int cut = FHint.at(kMaxTip - 1).isHighSurrogate() ? kMaxTip - 1 : kMaxTip;
  return FHint.left(cut);
}

void TTrayIcon::SetActive(bool active)
{
  if (active == FActive)
    return;
  FActive = active;
  if (active)
    FBackend->Add(FIcon, Tip());
  else
    FBackend->Delete();
}

void TTrayIcon::SetHint(const QString& hint)
{
  if (hint == FHint)
    return;
  FHint = hint;
  if (FActive)
    FBackend->ModifyTip(Tip());
}

void TTrayIcon::SetShowHint(bool showHint)
{
  if (showHint == FShowHint)
    return;
  FShowHint = showHint;
  if (FActive)
    FBackend->ModifyTip(Tip());
}

void TTrayIcon::SetIcon(const QIcon& icon)
{
  FIcon = icon.isNull() ? DefaultIcon() : icon;
  if (FActive)
    FBackend->ModifyIcon(FIcon);
}

void TTrayIcon::SetPopupMenu(QMenu* menu)
{
  // Without this, destroying a previously set menu would clear the current one.
  disconnect(FMenuGone);
  FPopupMenu = menu;
  FBackend->SetContextMenu(menu);
  if (menu)
    FMenuGone = connect(menu, &QObject::destroyed, this, [this] {
      FPopupMenu = nullptr;
      FBackend->SetContextMenu(nullptr);
    });
}

void TTrayIcon::SetOwnerTool(bool tool)
{
  if (!FOwner)
    return;
  const bool visible = FOwner->isVisible();
  // The window type is several bits (Qt::Tool holds Qt::Window's): it is replaced whole.
  FOwner->setWindowFlags((FOwner->windowFlags() & ~Qt::WindowType_Mask) |
                         (tool ? Qt::Tool : Qt::Window));
  // Changing a window flag hides the window.
  if (visible)
    FOwner->show();
}

void TTrayIcon::HideAppIcon()
{
  SetOwnerTool(true);
}

void TTrayIcon::ShowAppIcon()
{
  SetOwnerTool(false);
  if (FActive)
    FBackend->ModifyTip(Tip());
}

void TTrayIcon::HandleActivation(QSystemTrayIcon::ActivationReason reason)
{
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
    return;
  const qint64 now = FClock();
  const int interval = DoubleClickIntervalMs >= 0
                           ? DoubleClickIntervalMs
                           : QGuiApplication::styleHints()->mouseDoubleClickInterval();
  const bool withinDoubleClick = FHasLastActivation && now - FLastActivation < interval;
  FHasLastActivation = true;
  FLastActivation = now;
  if (withinDoubleClick) {
    if (FPreventClick)
      return;
    // Set before the handler runs, so an activation arriving inside it is already suppressed.
    FPreventClick = true;
    if (OnDblClick)
      OnDblClick();
    return;
  }
  // With a 400 ms interval, Triggers at 0, 150 and 300 ms give OnClick, OnDblClick and nothing. A
  // lone DoubleClick sets the flag at once, so a Trigger right after it is swallowed.
  FPreventClick = reason == QSystemTrayIcon::DoubleClick;
  if (reason == QSystemTrayIcon::Trigger) {
    if (OnClick)
      OnClick();
  } else if (OnDblClick) {
    OnDblClick();
  }
}
