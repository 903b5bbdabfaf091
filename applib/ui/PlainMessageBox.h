#pragma once

#include <QString>

// A plain message box: the text is shown as plain text, never as markup.
// REQUIRES: main thread, a QApplication.
void ShowPlainMessageBox(const QString& caption, const QString& text, bool isError);
