#include "applib/AppMessage.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<AppMessagePresenter> gPresenter{nullptr};

EventType EntryTypeOf(TMsgDlgType type)
{
  switch (type) {
    case mtWarning:
      return EventType::etWarning;
    case mtError:
      return EventType::etError;
    default:
      return EventType::etInformation;
  }
}

bool OnMainThread()
{
  // Without an application object the answer is false, so AppMessageDlg logs instead of calling
  // the presenter.
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

QString MsgDlgCaption(TMsgDlgType DlgType)
{
  switch (DlgType) {
    case mtWarning:
      return u"Warning"_s;
    case mtError:
      return u"Error"_s;
    case mtInformation:
      return u"Info"_s;
    case mtConfirmation:
      return u"Confirm"_s;
    case mtCustom:
      break;
  }
  return QCoreApplication::applicationName();
}

QString MsgDlgButtonCaption(TMsgDlgBtn Button)
{
  switch (Button) {
    case mbYes:
      return u"&Yes"_s;
    case mbNo:
      return u"&No"_s;
    case mbOK:
      return u"&Ok"_s;
    case mbCancel:
      return u"&Cancel"_s;
    case mbAbort:
      return u"&Abort"_s;
    case mbRetry:
      return u"&Retry"_s;
    case mbIgnore:
      return u"&Ignore"_s;
    case mbAll:
      return u"&All"_s;
    case mbNoToAll:
      return u"No &to All"_s;
    case mbYesToAll:
      return u"Yes to A&ll"_s;
    case mbHelp:
      return u"&Help"_s;
    case mbButtonCount:
      break;
  }
  return {};
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn Button)
{
  switch (Button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
    // A caller cannot tell this button from a plain No, just as Yes to All shares its result with
    // All.
    case mbNoToAll:
      return mrNo;
    case mbYesToAll:
      return mrAll;
    case mbHelp:
    case mbButtonCount:
      break;
  }
  return mrNone;
}

bool MsgDlgButtonIsCancel(TMsgDlgBtn Button)
{
  return Button == mbCancel || Button == mbNo || Button == mbNoToAll;
}

int MsgDlgButtonCount(TMsgDlgButtons Buttons)
{
  int n = 0;
  for (int bit = 0; bit < mbButtonCount; ++bit)
    if (Buttons & (1u << bit))
      ++n;
  return n;
}

TMsgDlgBtn MsgDlgButtonAt(TMsgDlgButtons Buttons, int Index)
{
  // Index drops by one at each set bit and is zero at the wanted one. With Yes, No and Cancel
  // (bits 0, 1 and 3), index 2 passes bits 0 and 1 and gives mbCancel. An index outside the set
  // runs through to mbButtonCount.
  for (int bit = 0; bit < mbButtonCount; ++bit)
    if ((Buttons & (1u << bit)) && Index-- == 0)
      return static_cast<TMsgDlgBtn>(bit);
  return mbButtonCount;
}

int MsgDlgFocusIndex(TMsgDlgButtons Buttons, qint16 DefaultIndex)
{
  const int n = MsgDlgButtonCount(Buttons);
  if (n == 0)
    return -1;
  // A negative index turns into a large number and so picks the last button: -1 becomes 65535,
  // which for Yes and No gives index 1.
  const auto index = static_cast<quint16>(DefaultIndex);
  return index < n ? index : n - 1;
}

qint16 ShowAppMessage(const QString& Msg, qint16 Kind, qint16 DefaultButton)
{
  TMsgDlgType type = mtInformation;
  TMsgDlgButtons buttons = MsgDlgButton(mbOK);
  switch (Kind) {
    case 1:
      type = mtWarning;
      break;
    case 3:
      type = mtError;
      break;
    case 4:
      type = mtConfirmation;
      buttons = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);
      break;
    default:
      break;
  }
  // From counting from 1 to counting from 0. A DefaultButton of 0 becomes -1, which
  // MsgDlgFocusIndex resolves to the last button.
  return AppMessageDlg(Msg, type, buttons, static_cast<qint16>(DefaultButton - 1));
}

qint16 AppMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                     qint16 DefaultIndex)
{
  // Loaded once, so that a presenter removed by another thread between the test and the call
  // cannot make the call go through null.
  const AppMessagePresenter presenter = gPresenter.load();
  if (presenter && OnMainThread())
    return presenter(Msg, DlgType, Buttons, DefaultIndex);

  EventLog::Instance().Write(EntryTypeOf(DlgType), kServiceName, Msg);
  const int focus = MsgDlgFocusIndex(Buttons, DefaultIndex);
  if (focus < 0)
    return mrCancel;
  return MsgDlgButtonResult(MsgDlgButtonAt(Buttons, focus));
}

void SetAppMessagePresenter(AppMessagePresenter Presenter)
{
  gPresenter.store(Presenter);
}
