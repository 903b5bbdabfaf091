#pragma once

#include "common/Status.h"

#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TConSetForm;

// The hourglass for the life of a scope, restored on every way out.
class TWaitCursor
{
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A combo box of the settings dialog: it inserts nothing on Enter, and fills its list just
// before it opens (OnInitPopup).
class TConSetComboBox : public QComboBox
{
  Q_OBJECT

public:
  explicit TConSetComboBox(const QString& name, QWidget* parent);
  void showPopup() override;
  bool IsPopupOpen() const;

  std::function<void()> OnInitPopup;
};

// What the pages of the settings dialog share: their form, the field checks and the messages.
class TConSetPage : public QWidget
{
  Q_OBJECT

public:
  TConSetPage(TConSetForm& form, const QString& name);

protected:
  // False, with the warning "<label> must not contain a line break.", for the first field whose
  // value holds CR, LF or NUL (they would add keys or sections to the settings file).
  bool CheckNoLineBreaks(const std::vector<std::pair<QString, QString>>& labelledValues) const;
  // The warning of a refused or failed settings write.
  void SettingsNotSaved(const Status& written) const;

  QLineEdit* AddEdit(const QString& name, bool password = false);
  QPushButton* AddButton(const QString& name, const QString& caption);

  TConSetForm& FForm;
};
