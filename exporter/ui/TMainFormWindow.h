#pragma once

#include <QMainWindow>

class TMainForm;

// The main window over the core TMainForm. Created hidden in both modes when there is a display.
class TMainFormWindow : public QMainWindow
{
  Q_OBJECT

public:
  explicit TMainFormWindow(TMainForm& form);

private:
  TMainForm& FForm;
};
