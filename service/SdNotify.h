#pragma once

#include <QByteArray>

// True when systemd started the process as a notify service (NOTIFY_SOCKET is set).
bool StartedBySystemd();

// Sends one state message to the service manager ("READY=1", "STATUS=...", ...); nothing when
// the process was not started by it.
void SdNotify(const QByteArray& state);
