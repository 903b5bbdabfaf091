/*
 * Passes tray activations to the adapter while its callback is set, and gives the icon its image
 * and tip before showing it.
 */
#include "exporter/ui/TTrayIconBackend.h"

TQtTrayIconBackend::TQtTrayIconBackend()
{
  QObject::connect(&FIcon, &QSystemTrayIcon::activated, &FIcon,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (Activated)
                       Activated(reason);
                   });
}

void TQtTrayIconBackend::Add(const QIcon& icon, const QString& tip)
{
  FIcon.setIcon(icon);
  FIcon.setToolTip(tip);
  FIcon.show();
}
