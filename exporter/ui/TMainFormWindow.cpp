#include "exporter/ui/TMainFormWindow.h"

#include "exporter/TMainForm.h"

using namespace Qt::StringLiterals;

TMainFormWindow::TMainFormWindow(TMainForm& form) : FForm(form)
{
  setWindowTitle(u"Harbora XML Export"_s);
}
