#pragma once

#include <QString>

// The market condition of the search templates, from a comma-separated market list: trailing
// commas dropped, doubled commas made single, each code an SQL string literal (quotes doubled; the
// connections run with standard_conforming_strings on, so a backslash is an ordinary character).
//   "RU,,DE,"            -> "P.TargetMarket in ('RU','DE') and "
//   "RU, DE" (Last true) -> "P.TargetMarket in ('RU',' DE') "
// Column is the compared column as the template names it; it is program text, never outside
// input. Callers pass it as the Market macro only when the list is not empty. Pure; any thread.
QString MarketFilter(const QString& Markets, bool Last,
                     const QString& Column = QStringLiteral("P.TargetMarket"));
