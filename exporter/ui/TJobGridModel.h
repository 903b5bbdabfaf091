#pragma once

#include "common/Status.h"
#include "data/TJobTable.h"

#include <QAbstractTableModel>

#include <map>
#include <vector>

class TMainForm;

// Editor kinds of the job grid's columns.
enum class TGridEditor { geStyle, geCheck, geTimePeriod, geTime, gePlain, geCount, geDate };

struct TGridColumn
{
  QString Caption;
  TJobFieldIndex Field;
  TGridEditor Editor;
  bool ReadOnly;
};

// The job grid's columns, in display order.
const std::vector<TGridColumn>& JobGridColumns();

// The job table as the grid shows and edits it. Edits collect for one row and are posted once,
// through the data module's post handlers, when the current row changes, on Save or before a
// confirmed close; Discard drops them. A post never writes LastRun; a launch's LastRun refreshes
// that cell and keeps the pending edits. REQUIRES: main thread.
class TJobGridModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  explicit TJobGridModel(TMainForm& form, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Posts the pending edits of their row; Ok when there are none.
  Status Post();
  void Discard();
  bool HasPendingEdits() const { return !FPending.empty(); }
  int EditedRow() const { return FEditRow; }

  // The style name the Style column shows ("TourIndex", ...).
  static QString StyleName(int style);

private:
  void Reload();
  QVariant Value(int row, TJobFieldIndex field) const;

  TMainForm& FForm;
  std::vector<TJobRow> FRows;
  int FEditRow = -1;
  std::map<TJobFieldIndex, QVariant> FPending;
};
