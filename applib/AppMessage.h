#pragma once

#include <QString>

// Types of the message dialog.
enum TMsgDlgType : qint16 { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of the message dialog: bit positions of TMsgDlgButtons, laid out left to right in bit
// order.
enum TMsgDlgBtn : qint16 {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbButtonCount
};
using TMsgDlgButtons = quint16;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn button)
{
  return static_cast<TMsgDlgButtons>(1u << button);
}

// Modal results.
enum TModalResult : qint16 {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 12
};

// Caption of the window for a type ("Warning", "Error", "Info", "Confirm"); the custom type
// takes the application's title.
QString MsgDlgCaption(TMsgDlgType DlgType);
// Caption of a button ("&Yes", "&No", "&Ok", ...) and the result it closes the dialog with
// (mrNone for "&Help", which does not close it).
QString MsgDlgButtonCaption(TMsgDlgBtn Button);
TModalResult MsgDlgButtonResult(TMsgDlgBtn Button);
// Whether Escape presses the button (Cancel, No, No to All).
bool MsgDlgButtonIsCancel(TMsgDlgBtn Button);

// The buttons of the set in layout order.
int MsgDlgButtonCount(TMsgDlgButtons Buttons);
TMsgDlgBtn MsgDlgButtonAt(TMsgDlgButtons Buttons, int Index);
// The index of the button that has the focus when the dialog opens: DefaultIndex, read as an
// unsigned 16-bit number, when it names a shown button, else the last; -1 for an empty set.
int MsgDlgFocusIndex(TMsgDlgButtons Buttons, qint16 DefaultIndex);

// Shows a message and returns the modal result. Kind 1: warning with OK; 2: information with OK;
// 3: error with OK; 4: confirmation with Yes and No; any other: information with OK.
// DefaultButton counts the shown buttons from 1.
qint16 ShowAppMessage(const QString& Msg, qint16 Kind, qint16 DefaultButton);

// Shows the message dialog modally and returns the result of the button that closed it (2 when
// it was closed by the window's close button). The text is always plain text.
//
// With a presenter registered and called on the main thread, the dialog is shown. Otherwise
// (headless, or off the main thread) the message goes to the event log as one entry under
// "HbXMLExport" with the type's entry type, and the result is that of the button that would have
// had the focus (2 when there is none, as closing would give; 0 for "&Help").
qint16 AppMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                     qint16 DefaultIndex);

// Shows the dialog and returns its result. REQUIRES: main thread, a QApplication.
using AppMessagePresenter = qint16 (*)(const QString& Msg, TMsgDlgType DlgType,
                                       TMsgDlgButtons Buttons, qint16 DefaultIndex);
// Registers the presenter (the host does, when it runs with a QApplication); nullptr removes it.
void SetAppMessagePresenter(AppMessagePresenter Presenter);
