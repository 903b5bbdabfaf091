#pragma once

#include <QString>

struct RunSettings;

// The shortfall notice of an early-booking run, sent on the worker's own thread with the run's
// copy of the mail settings: nothing without an address; "HbXMLExport Error Notification" for an
// empty subject; by SMTP when the run's settings name a server, else through the local sendmail.
// A notice that cannot be sent is logged as a warning with the reason; nothing raises.
void SendErrorNotification(const RunSettings& Settings, const QString& ToAddr,
                           const QString& Subject, const QString& Body);
