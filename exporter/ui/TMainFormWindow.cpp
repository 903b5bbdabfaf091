#include "exporter/ui/TMainFormWindow.h"

#include "applib/AppMessage.h"
#include "applib/ExceptionGuard.h"
#include "exporter/StyleTable.h"
#include "exporter/TMainForm.h"
#include "exporter/ui/TConSetForm.h"
#include "exporter/ui/TJobGridDelegates.h"
#include "exporter/ui/TJobGridModel.h"
#include "exporter/ui/TTrayIcon.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The run-now buttons of the style table, in its order.
QStringList RunNowCaptions()
{
  QStringList captions;
  for (const TStyle& style : StyleTable())
    for (const TRunNowButton& button : style.Buttons)
      captions.push_back(button.Caption);
  return captions;
}

}  // namespace

void TMainFormWindow::TWindowInitUi::ConnectionFailed(TMainForm&)
{
  ShowAppMessage(u"Connection error for general."_s, 2, 1);
  FWindow.Connection_Setup(0);
}

void TMainFormWindow::SetupButClick()
{
  Connection_Setup(0);
}

void TMainFormWindow::Connection_Setup(qint16 DefPage)
{
  if (!FForm.DM || !FForm.DM->SettingsIni)
    return;
  TConSetForm dialog(*FForm.DM, *FForm.DM->SettingsIni, FForm, this);
  dialog.SetPage(DefPage);
  dialog.exec();
}

TMainFormWindow::TMainFormWindow(TMainForm& form, std::unique_ptr<TTrayIconBackend> trayBackend,
                                 QWidget* parent)
    : QMainWindow(parent), FForm(form)
{
  setWindowTitle(u"Harbora XML Export v 2.0.0.2"_s);
  setWindowIcon(TTrayIcon::DefaultIcon());
  setFixedSize(992, 457 + 48);
  BuildToolBar();
  auto* pages = new QTabWidget(this);
  FMonitorPage = new QWidget(pages);
  BuildMonitorPage(FMonitorPage);
  pages->addTab(FMonitorPage, u"XML Export Monitor"_s);
  setCentralWidget(pages);

  connect(&FForm, &TMainForm::LogLine, FMemo, &QPlainTextEdit::appendPlainText);
  connect(&FForm, &TMainForm::LogCleared, FMemo, &QPlainTextEdit::clear);
  connect(&FForm, &TMainForm::RunNowButtonsChanged, this, &TMainFormWindow::UpdateRunNowButtons);
  ApplyMode();

  FTrayIcon = std::make_unique<TTrayIcon>(
      this, trayBackend ? std::move(trayBackend) : std::make_unique<TQtTrayIconBackend>());
  FTrayIcon->SetHint(u"Harbora XML Export"_s);
  FTrayIcon->OnClick = [this] { GuardedCall([this] { TrayIconClick(); }); };
  // Like an idle handler, the first check may run inside the initialisation's nested loops
  // (its message boxes), where EnableTry still voids a click.
  QTimer::singleShot(0, this, [this] { GuardedCall([this] { AppOnIdle(); }); });
  FTrayCheck.setInterval(kTrayCheckMs);
  connect(&FTrayCheck, &QTimer::timeout, this, [this] { GuardedCall([this] { AppOnIdle(); }); });
  // The mode is known only once the service has (or has not) started, so the re-check runs in
  // both; on the desktop it finds the icon on and changes nothing.
  FTrayCheck.start();
}

// In service mode the icon is switched off before the window goes; a desktop process that ends
// at once takes its icon along with its connection to the shell.
TMainFormWindow::~TMainFormWindow()
{
  FTrayCheck.stop();
  FTrayIcon.reset();
}

void TMainFormWindow::AppOnIdle()
{
  if (!FForm.FromService()) {
    FTrayIcon->SetActive(true);
    return;
  }
  FTrayIcon->SetActive(FServiceRunning && FServiceRunning() && FTrayIcon->IsAvailable());
}

void TMainFormWindow::ShowAtStart()
{
  if (!FForm.FromService() && !FTrayIcon->IsAvailable())
    show();
}

void TMainFormWindow::TrayIconClick()
{
  if (!FForm.EnableTry())
    return;
  if (isVisible()) {
    hide();
    return;
  }
  show();
  raise();
  activateWindow();
}

void TMainFormWindow::BuildToolBar()
{
  auto* toolBar = addToolBar(u"Tools"_s);
  toolBar->setMovable(false);
  FSetupButton = new QPushButton(u"Connection Settings"_s, toolBar);
  connect(FSetupButton, &QPushButton::clicked, this,
          [this] { GuardedCall([this] { SetupButClick(); }); });
  FCloseButton = new QPushButton(u"Turn Off"_s, toolBar);
  connect(FCloseButton, &QPushButton::clicked, this,
          [this] { GuardedCall([this] { AppCloseButClick(); }); });
  toolBar->addWidget(FSetupButton);
  toolBar->addWidget(FCloseButton);
}

void TMainFormWindow::BuildMonitorPage(QWidget* page)
{
  auto* layout = new QVBoxLayout(page);
  FGrid = new QTableView(page);
  FGrid->setFixedHeight(220);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->horizontalHeader()->setSectionsMovable(false);
  FGrid->setSortingEnabled(false);
  FGrid->verticalHeader()->hide();
  FGrid->setWordWrap(false);
  FGrid->verticalHeader()->setDefaultSectionSize(22);
  layout->addWidget(FGrid);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(u"Save"_s, page);
  connect(save, &QPushButton::clicked, this,
          [this] { GuardedCall([this] { XMLSaveButClick(); }); });
  buttons->addWidget(save);
  for (const QString& caption : RunNowCaptions()) {
    auto* button = new QPushButton(caption, page);
    button->hide();
    connect(button, &QPushButton::clicked, this,
            [this, caption] { GuardedCall([this, caption] { FForm.RunNow(caption); }); });
    buttons->addWidget(button);
    FRunNow[caption] = button;
  }
  buttons->addStretch();
  layout->addLayout(buttons);

  FMemo = new QPlainTextEdit(page);
  FMemo->setReadOnly(true);
  FMemo->setFixedHeight(89);
  FMemo->setMaximumBlockCount(kMemoLines);
  layout->addWidget(FMemo);
}

void TMainFormWindow::BindGrid()
{
  if (FModel || !FForm.DM)
    return;
  FModel = new TJobGridModel(FForm, this);
  FGrid->setModel(FModel);
  const std::vector<TGridColumn>& columns = JobGridColumns();
  for (int c = 0; c < int(columns.size()); ++c) {
    QAbstractItemDelegate* delegate = nullptr;
    switch (columns[c].Editor) {
      case TGridEditor::geTimePeriod:
        delegate = new TTimePeriodDelegate(FGrid);
        break;
      case TGridEditor::geCount:
        delegate = new TCountDelegate(FGrid);
        break;
      case TGridEditor::geTime:
        delegate = new TTimeDelegate(FGrid);
        break;
      case TGridEditor::gePlain:
        delegate = new TPlainTextDelegate(FGrid);
        break;
      default:
        break;
    }
    if (delegate)
      FGrid->setItemDelegateForColumn(c, delegate);
  }
  static const int widths[] = {150, 55, 80, 160, 90, 45, 170, 140, 120, 120};
  for (int c = 0; c < int(columns.size()) && c < int(std::size(widths)); ++c)
    FGrid->setColumnWidth(c, widths[c]);
  // Moving to another row posts the edits of the row that was left.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            if (previous.isValid() && current.row() != previous.row() &&
                FModel->EditedRow() == previous.row()) {
              const Status posted = FModel->Post();
              if (!posted)
                OnExceptionHandler(std::runtime_error(posted.Message().toStdString()));
            }
          });
}

void TMainFormWindow::ApplyMode()
{
  FCloseButton->setText(FForm.FromService() ? u"Minimize"_s : u"Turn Off"_s);
  UpdateRunNowButtons();
}

void TMainFormWindow::UpdateRunNowButtons()
{
  for (auto& [caption, button] : FRunNow) {
    button->setVisible(FForm.IsRunNowVisible(caption));
    button->setEnabled(FForm.IsRunNowEnabled(caption));
  }
}

QPushButton* TMainFormWindow::RunNowButton(const QString& caption) const
{
  const auto it = FRunNow.find(caption);
  // An unknown caption gives nullptr, which the caller must check.
  return it == FRunNow.end() ? nullptr : it->second;
}

void TMainFormWindow::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  ApplyMode();
  // FormShow runs before the grid is bound, and both run on each show event.
  FForm.FormShow();
  BindGrid();
}

void TMainFormWindow::XMLSaveButClick()
{
  Status status = FModel ? FModel->Post() : Status::Ok();
  // The core's save runs only after the grid's own edits are posted. If the post fails, the save
  // is skipped and the post's error is the one reported.
  if (status)
    status = FForm.XMLSaveButClick();
  if (!status)
    OnExceptionHandler(std::runtime_error(status.Message().toStdString()));
}

void TMainFormWindow::AppCloseButClick()
{
  if (FForm.FromService()) {
    setVisible(!isVisible());
    return;
  }
  const qint16 answer =
      ShowAppMessage(u"Harbora XML Export will be shut down!\rAre you sure?"_s, 4, 2);
  if (answer != mrYes)
    return;
  // A confirmed close posts the pending edit first, then ends the program. A post whose save
  // fails shows the error and keeps the program running: ending now would lose the edit.
  if (FModel) {
    const Status posted = FModel->Post();
    if (!posted) {
      ShowAppMessage(posted.Message(), 3, 1);
      return;
    }
  }
  FClosing = true;
  FForm.ShutDownExport();
}

void TMainFormWindow::closeEvent(QCloseEvent* event)
{
  if (FClosing) {
    event->accept();
    return;
  }
  // A close request never ends the program by itself: service mode hides, desktop mode asks.
  event->ignore();
  if (FForm.FromService())
    hide();
  else
    GuardedCall([this] { AppCloseButClick(); });
}

void TMainFormWindow::keyPressEvent(QKeyEvent* event)
{
  // With edits pending, Escape drops them and goes no further; otherwise it takes the default path
  // below.
  if (event->key() == Qt::Key_Escape && FModel && FModel->HasPendingEdits()) {
    FModel->Discard();
    return;
  }
  // Alt+F4 takes the same path as the close button: it toggles the window in service mode and asks
  // in desktop mode.
  if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
    GuardedCall([this] { AppCloseButClick(); });
    return;
  }
  QMainWindow::keyPressEvent(event);
}
