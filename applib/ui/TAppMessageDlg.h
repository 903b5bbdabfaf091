#pragma once

#include "applib/AppMessage.h"

#include <QDialog>
#include <QFontMetrics>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;

// Average character size of a font: the advance of the 52 letters "A" to "Z" and "a" to "z"
// divided by 52 (integer division), and the font's height.
QSize GetAveCharSize(const QFontMetrics& Metrics);

// a * b / c, rounded.
int MulDiv(int a, int b, int c);

// The message dialog, built in code: an optional icon, the word-wrapped message and one button
// per requested button, every size scaled from the average character size of the application
// font at 8 points. The message is always plain text, painted with the same wrap and tab flags
// that measured it.
//
// Keys: Enter presses the focused button; Escape presses the first Cancel, No or No to All
// button and does nothing without one; closing the window gives 2; "&Help" never closes.
//
// REQUIRES: main thread, a QApplication.
class TAppMessageDlg : public QDialog
{
  Q_OBJECT

public:
  TAppMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                 qint16 DefaultIndex, QWidget* parent = nullptr);

  // Builds, shows modally and returns the result: the presenter the host registers.
  static qint16 Execute(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        qint16 DefaultIndex);

  // The buttons in layout order, and the one that has the focus (nullptr without buttons).
  const std::vector<QPushButton*>& Buttons() const { return FButtons; }
  QPushButton* FocusedButton() const { return FFocused; }
  QWidget* MessageWidget() const { return FMessage; }
  // The text as the dialog shows it (line ends made "\n").
  const QString& MessageText() const { return FText; }
  QLabel* IconWidget() const { return FIcon; }

  // Escape.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  std::vector<QPushButton*> FButtons;
  std::vector<TMsgDlgBtn> FKinds;
  QPushButton* FFocused = nullptr;
  QString FText;
  QWidget* FMessage = nullptr;
  QLabel* FIcon = nullptr;
};
