#pragma once

#include <QString>

// One date of a trip: the first price-list date of a (check-in, nights, board) group.
struct THbDate
{
  QString Code;
  QString Validity_To;
  QString Date_From;
  QString Nights;
  QString Borad;
  QString Date_To;
};
