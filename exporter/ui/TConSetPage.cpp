/*
 * Supplies the building blocks of the settings pages: an editable combo box with a hook that runs
 * before its list opens, factories for named edits and buttons, and the check and warning used
 * around a save. A page creates its controls through the factories, and runs CheckNoLineBreaks
 * before it writes to the settings file.
 */
#include "exporter/ui/TConSetPage.h"

#include "applib/AppMessage.h"
#include "exporter/ui/TConSetForm.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TConSetComboBox::TConSetComboBox(const QString& name, QWidget* parent) : QComboBox(parent)
{
  setObjectName(name);
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
}

void TConSetComboBox::showPopup()
{
  // The hook has to run before the base class opens the list, so that Qt measures and shows the
  // new items. Without a hook the box opens with the items it has.
  if (OnInitPopup)
    OnInitPopup();
  QComboBox::showPopup();
}

bool TConSetComboBox::IsPopupOpen() const
{
  return view() && view()->isVisible();
}

TConSetPage::TConSetPage(TConSetForm& form, const QString& name) : FForm(form)
{
  setObjectName(name);
}

bool TConSetPage::CheckNoLineBreaks(
    const std::vector<std::pair<QString, QString>>& labelledValues) const
{
  for (const auto& [label, value] : labelledValues)
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0))) {
      ShowAppMessage(u"%1 must not contain a line break."_s.arg(label), 1, 1);
      return false;
    }
  return true;
}

void TConSetPage::SettingsNotSaved(const Status& written) const
{
  ShowAppMessage(u"Settings not saved: %1"_s.arg(written.Message()), 1, 1);
}

QLineEdit* TConSetPage::AddEdit(const QString& name, bool password)
{
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  if (password)
    edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QPushButton* TConSetPage::AddButton(const QString& name, const QString& caption)
{
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  // Enter moves the focus in this dialog; it never presses a button.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}
