#pragma once

class TMainForm;

// What the initialisation needs of a person. The headless form (no display, and always in
// service mode) writes the message to the event log and opens nothing; the window's form shows
// the message and then the settings dialog.
class InitUi
{
public:
  virtual ~InitUi() = default;
  // The first connection check failed ("Connection error for general.").
  virtual void ConnectionFailed(TMainForm& form) = 0;
};

class HeadlessInitUi : public InitUi
{
public:
  void ConnectionFailed(TMainForm& form) override;
  static HeadlessInitUi& Instance();
};
