/*
 * Shows a modal box with a single OK button and returns only once the user has closed it.
 */
#include "applib/ui/PlainMessageBox.h"

#include <QMessageBox>

void ShowPlainMessageBox(const QString& caption, const QString& text, bool isError)
{
  QMessageBox box(isError ? QMessageBox::Critical : QMessageBox::Information, caption, text,
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
