/*
 * Builds three settings pages into a tab widget, loads them from the settings file and steers keys
 * and closing for all of them. The pages hold a reference to the form and reach the data module,
 * the settings and the test connection through it. Key presses go through eventFilter and
 * FormKeyDown before the control they were meant for. Escape, the close buttons and the window's
 * own close button end in reject, which the busy flag can block; a successful save closes through
 * accept instead.
 */
#include "exporter/ui/TConSetForm.h"

#include "exporter/ui/TConSetInviaPage.h"
#include "exporter/ui/TConSetSMTPPage.h"
#include "exporter/ui/TConSetSQLPage.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The settings dialog's combo box that a key reaches: the box itself or its inner edit.
TConSetComboBox* ComboOf(QWidget* target)
{
  if (auto* box = qobject_cast<TConSetComboBox*>(target))
    return box;
  // An editable combo box takes its typing in an inner edit whose parent is the box. A
  // free-standing edit has another kind of parent, so the cast gives null.
  if (qobject_cast<QLineEdit*>(target))
    return qobject_cast<TConSetComboBox*>(target->parentWidget());
  return nullptr;
}

}  // namespace

TConSetForm::TConSetForm(TDM& dm, TSettingsIni& settings, TMainForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FDM(dm),
      FSettings(settings),
      FForm(form)
{
  setObjectName(u"ConSetForm"_s);
  setWindowTitle(u"Connection Settings"_s);
  FPageControl = new QTabWidget(this);
  FPageControl->setObjectName(u"PageControl"_s);
  FSQLPage = new TConSetSQLPage(*this);
  FSMTPPage = new TConSetSMTPPage(*this);
  FInviaPage = new TConSetInviaPage(*this);
  // addTab brings the pages under the dialog. The filter loop below has to come later, or
  // findChildren would not reach their controls.
  FPageControl->addTab(FSQLPage, u"SQL Server"_s);
  FPageControl->addTab(FSMTPPage, u"SMTP Options"_s);
  FPageControl->addTab(FInviaPage, u"Invia Settings"_s);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPageControl);

  // Key preview: the dialog sees every key of every control first.
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
  FormCreate();
  setFixedSize(sizeHint());
}

TConSetForm::~TConSetForm() = default;

void TConSetForm::FormCreate()
{
  FPageControl->setCurrentIndex(0);
  FSQLPage->Load();
  FSMTPPage->Load();
  FInviaPage->Load();
}

void TConSetForm::SetPage(int page)
{
  FPageControl->setCurrentIndex(page >= 0 && page <= 2 ? page : 0);
}

void TConSetForm::CloseButClick()
{
  reject();
}

void TConSetForm::reject()
{
  if (FBusy)
    return;
  QDialog::reject();
}

void TConSetForm::SetBusy(bool busy)
{
  FBusy = busy;
  // Disabling the tab widget also disables the pages inside it, so no second save or test can
  // start meanwhile.
  FPageControl->setEnabled(!busy);
}

void TConSetForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Centres the dialog: with a free area of 1920 x 1040 at the origin and a dialog of 400 x 300,
  // (959,519) - (199,149) puts its corner at (760,370).
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

bool TConSetForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    // An open combo list is a window of its own and handles its keys (Escape closes it).
    if (target->window() == this && FormKeyDown(target, static_cast<QKeyEvent*>(event)))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool TConSetForm::FormKeyDown(QWidget* target, QKeyEvent* key)
{
  TConSetComboBox* combo = ComboOf(target);
  const bool alt = key->modifiers() & Qt::AltModifier;
  switch (key->key()) {
    case Qt::Key_Escape:
      if (combo && combo->IsPopupOpen())
        return false;
      CloseButClick();
      return true;
    case Qt::Key_Delete:
      // In a server box Delete clears the whole name, and the text change then disables that
      // pair's database box. Elsewhere it edits as usual.
      if (combo && (combo == FSQLPage->ServerName || combo == FSQLPage->ServerName2)) {
        combo->setCurrentText(QString());
        return true;
      }
      return false;
    case Qt::Key_Down:
      if (alt) {
        if (combo)
          combo->showPopup();
        return combo != nullptr;
      }
      focusNextPrevChild(true);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (alt)
        return false;
      focusNextPrevChild(key->key() != Qt::Key_Up);
      return true;
    default:
      return false;
  }
}
