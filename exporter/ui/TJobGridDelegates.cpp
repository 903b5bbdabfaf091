/*
 * Builds the cell editors of the job grid. Each editor belongs to the parent the view passes in,
 * while the inherited delegate code carries values between editor and model. The limits here stop
 * bad typing early; the model's setData checks the values again.
 */
#include "exporter/ui/TJobGridDelegates.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <climits>

using namespace Qt::StringLiterals;

QWidget* TTimePeriodDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const
{
  auto* editor = new QSpinBox(parent);
  editor->setRange(5, 32767);
  return editor;
}

QWidget* TCountDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const
{
  auto* editor = new QLineEdit(parent);
  // Nine digits at most keep the value within a 32-bit int: 999999999 fits. Empty text is allowed
  // and clears the count.
  editor->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), editor));
  return editor;
}

QWidget* TTimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const
{
  // An empty text clears the time (Delete empties the editor).
  auto* editor = new QLineEdit(parent);
  // Takes "7:05" and "23:59" but not "24:00" or "7:5".
  editor->setValidator(new QRegularExpressionValidator(
      QRegularExpression(u"^$|^([01]?\\d|2[0-3]):[0-5]\\d$"_s), editor));
  editor->setPlaceholderText(u"hh:mm"_s);
  return editor;
}

QWidget* TPlainTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
  auto* editor = new QLineEdit(parent);
  editor->setMaxLength(200);
  return editor;
}
