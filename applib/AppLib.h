#pragma once

#include <QString>

// The service's name, the event-log source of LogServiceError.
inline const QString kServiceName = QStringLiteral("HbXMLExport");

// Writes Msg to the event log as one error entry under the service's name, in both modes.
void LogServiceError(const QString& Msg);

// The local computer's name as the system reports it.
QString GetLocalComputerName();
