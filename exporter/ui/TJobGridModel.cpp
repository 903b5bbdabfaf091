#include "exporter/ui/TJobGridModel.h"

#include "applib/ExceptionGuard.h"
#include "common/DateTimeText.h"
#include "exporter/StyleTable.h"
#include "exporter/TMainForm.h"

#include <QColor>

#include <stdexcept>

using namespace Qt::StringLiterals;

const std::vector<TGridColumn>& JobGridColumns()
{
  // The position here is the column number in every index, and the window assigns its column
  // widths by the same position, so a new or moved column needs its width moved too.
  static const std::vector<TGridColumn> columns = {
      {u"Style "_s, fiStyle, TGridEditor::geStyle, true},
      {u"Active "_s, fiActive, TGridEditor::geCheck, false},
      {u"Time Period"_s, fiTimePeriod, TGridEditor::geTimePeriod, false},
      {u"PEB / PL SPO Export Time"_s, fiPEBExportTime, TGridEditor::geTime, false},
      {u"Thread Count"_s, fiThreadCount, TGridEditor::geCount, false},
      {u"Zip "_s, fiZip, TGridEditor::geCheck, false},
      {u"File Path"_s, fiFilePath, TGridEditor::gePlain, false},
      {u"URL "_s, fiURL, TGridEditor::gePlain, false},
      {u"Error Mail"_s, fiErrMail, TGridEditor::gePlain, false},
      {u"Last Run"_s, fiLastRun, TGridEditor::geDate, true},
  };
  return columns;
}

QString TJobGridModel::StyleName(int style)
{
  const TStyle* row = FindStyle(style);
  return row ? row->GridName : QString::number(style);
}

TJobGridModel::TJobGridModel(TMainForm& form, QObject* parent)
    : QAbstractTableModel(parent), FForm(form)
{
  Reload();
  // The signal carries the style of the changed row, or 0 when the set of rows changed. Passing
  // this as context ends the connection with the model.
  connect(&FForm.DM->MemXMLExport, &TJobTable::Changed, this, [this](int style) {
    if (style == 0) {
      // Rows came or went: a post of pending edits would name a row that may be gone.
      beginResetModel();
      Reload();
      endResetModel();
      return;
    }
    const std::vector<TJobRow> rows = FForm.DM->MemXMLExport.Rows();
    // A different row count needs a full reset, because dataChanged can't tell the view about
    // added or removed rows.
    if (rows.size() != FRows.size()) {
      beginResetModel();
      Reload();
      endResetModel();
      return;
    }
    // Only the copy is replaced. FPending stays, so cells being edited go on showing the typed
    // values.
    FRows = rows;
    for (int row = 0; row < rowCount(); ++row)
      if (FRows[row].Style() == style)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
}

void TJobGridModel::Reload()
{
  FRows = FForm.DM->MemXMLExport.Rows();
  // An edit row past the new end has nothing left to post to, so its edits go with it: with four
  // rows left, an edit in row 4 is dropped.
  if (FEditRow >= int(FRows.size())) {
    FEditRow = -1;
    FPending.clear();
  }
}

int TJobGridModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(FRows.size());
}

int TJobGridModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(JobGridColumns().size());
}

QVariant TJobGridModel::Value(int row, TJobFieldIndex field) const
{
  // The test is whether an entry exists, not whether it holds a value, so a cell the user has
  // cleared shows as empty instead of falling back to the stored value.
  if (row == FEditRow) {
    const auto pending = FPending.find(field);
    if (pending != FPending.end())
      return pending->second;
  }
  return FRows[row].Values[field];
}

QVariant TJobGridModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const TGridColumn& column = JobGridColumns()[index.column()];
  const QVariant value = Value(index.row(), column.Field);
  const bool empty = !value.isValid() || value.isNull();
  if (column.Editor == TGridEditor::geCheck) {
    // Only a stored 1 shows as checked; null and other numbers show as unchecked.
    if (role == Qt::CheckStateRole)
      return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role == Qt::BackgroundRole && column.ReadOnly)
    return QColor(0xF0, 0xF0, 0xF0);
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  switch (column.Editor) {
    case TGridEditor::geStyle:
      // The name is for display; the edit role still returns the style number.
      return role == Qt::DisplayRole ? StyleName(value.toInt()) : value;
    case TGridEditor::geTime:
      return empty ? QVariant(QString()) : QVariant(value.toTime().toString(u"HH:mm"_s));
    case TGridEditor::geDate:
      return empty ? QVariant(QString()) : QVariant(DateTimeToStr(value.toDateTime()));
    case TGridEditor::geTimePeriod:
    case TGridEditor::geCount:
      return empty ? QVariant(QString()) : QVariant(value.toInt());
    case TGridEditor::gePlain:
    case TGridEditor::geCheck:
      break;
  }
  return value.toString();
}

bool TJobGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid() || index.row() >= rowCount())
    return false;
  const TGridColumn& column = JobGridColumns()[index.column()];
  if (column.ReadOnly)
    return false;
  QVariant stored;
  switch (column.Editor) {
    case TGridEditor::geCheck:
      if (role != Qt::CheckStateRole)
        return false;
      stored = value.toInt() == Qt::Checked ? 1 : 0;
      break;
    case TGridEditor::geTimePeriod: {
      bool ok = false;
      const int minutes = value.toString().trimmed().toInt(&ok);
      if (!ok || minutes < 5 || minutes > 32767)
        return false;
      stored = minutes;
      break;
    }
    case TGridEditor::geCount: {
      bool ok = false;
      const QString text = value.toString().trimmed();
      const int count = text.toInt(&ok);
      if (!text.isEmpty() && (!ok || count < 0))
        return false;
      stored = text.isEmpty() ? QVariant() : QVariant(count);
      break;
    }
    case TGridEditor::geTime: {
      const QString text = value.toString().trimmed();
      if (!text.isEmpty()) {
        const QTime time = QTime::fromString(text, u"H:mm"_s);
        if (!time.isValid())
          return false;
        stored = time;
      }
      break;
    }
    case TGridEditor::gePlain: {
      const QString text = value.toString();
      if (text.size() > 200)
        return false;
      stored = text;
      break;
    }
    case TGridEditor::geStyle:
    case TGridEditor::geDate:
      return false;
  }
  if (FEditRow != index.row()) {
    // Edits belong to one row: the previous row's are posted before this row's begin. A post
    // that fails is shown as the window shows a failed post when the row is left.
    if (const Status posted = Post(); !posted)
      OnExceptionHandler(std::runtime_error(posted.Message().toStdString()));
    FEditRow = index.row();
  }
  FPending[column.Field] = stored;
  Q_EMIT dataChanged(index, index);
  return true;
}

Qt::ItemFlags TJobGridModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const TGridColumn& column = JobGridColumns()[index.column()];
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (column.ReadOnly)
    return flags;
  // Check columns are toggled in place, so they are not marked editable and open no editor.
  if (column.Editor == TGridEditor::geCheck)
    return flags | Qt::ItemIsUserCheckable;
  return flags | Qt::ItemIsEditable;
}

QVariant TJobGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < columnCount())
    return JobGridColumns()[section].Caption;
  return {};
}

Status TJobGridModel::Post()
{
  if (FPending.empty() || FEditRow < 0)
    return Status::Ok();
  // The style is read before the call below, since a Changed signal may replace FRows.
  const int style = FRows[FEditRow].Style();
  std::vector<std::pair<TJobFieldIndex, QVariant>> edits(FPending.begin(), FPending.end());
  // The pending state is emptied before the data module is called, so whatever the post sets off
  // finds no edit under way. The edits are gone whatever the status says, and the caller learns of
  // a failure from the result.
  FPending.clear();
  const int row = FEditRow;
  FEditRow = -1;
  const Status posted = FForm.DM->PostJobRow(style, std::move(edits));
  // The row is checked again because the table may have shrunk during the post.
  if (row < rowCount())
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
  return posted;
}

void TJobGridModel::Discard()
{
  if (FEditRow < 0)
    return;
  const int row = FEditRow;
  FPending.clear();
  FEditRow = -1;
  // Comes after the state is cleared, so the view rereads the stored values.
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
