/*
 * Builds a modal message dialog at fixed pixel positions, without Qt layouts, and hands back the
 * number that ended it. The constructor does all the work in order: it measures the wrapped text,
 * derives the window size from it, places icon, text and buttons, then picks the focus. After that
 * a result comes about in two ways: a button's click calls done() with that button's result, and
 * closing the window calls done() with mrCancel. Escape takes the first way, by clicking a button.
 */
#include "applib/ui/TAppMessageDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

// The message, painted as plain text with the flags it was measured with (a label wraps by
// rules of its own and could clip the measured text).
class TMessageText : public QWidget
{
public:
  TMessageText(QString text, QWidget* parent) : QWidget(parent), FText(std::move(text)) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    // The widget inherits the dialog's font, the one that measured the text; another font could
    // wrap differently and run out of the fixed rectangle.
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), kTextFlags, FText);
  }

private:
  QString FText;
};

QStyle::StandardPixmap IconOf(TMsgDlgType type)
{
  switch (type) {
    case mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case mtError:
      return QStyle::SP_MessageBoxCritical;
    case mtConfirmation:
      return QStyle::SP_MessageBoxQuestion;
    // Also catches mtCustom, but the constructor asks for an icon only for the other types.
    default:
      return QStyle::SP_MessageBoxInformation;
  }
}

const QString& ObjectNameOf(TMsgDlgBtn button)
{
  // Indexed by the button's enum value, so the order must follow TMsgDlgBtn.
  static const QString names[mbButtonCount] = {
      u"Yes"_s,    u"No"_s,  u"OK"_s,      u"Cancel"_s,   u"Abort"_s, u"Retry"_s,
      u"Ignore"_s, u"All"_s, u"NoToAll"_s, u"YesToAll"_s, u"Help"_s};
  return names[button];
}

}  // namespace

QSize GetAveCharSize(const QFontMetrics& Metrics)
{
  const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
  return QSize(Metrics.horizontalAdvance(letters) / 52, Metrics.height());
}

int MulDiv(int a, int b, int c)
{
  // Adding half of c before dividing rounds to nearest for non-negative values: 6 * 13 / 8 gives
  // (78 + 4) / 8 = 10, not 9. c must not be 0.
  return (a * b + c / 2) / c;
}

TAppMessageDlg::TAppMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                               qint16 DefaultIndex, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  // A line ends at CR, LF or CRLF, as the callers write their texts.
  FText = Msg;
  // CRLF goes first; replacing single CRs before it would turn each CRLF into two line ends.
  FText.replace(u"\r\n"_s, u"\n"_s);
  FText.replace(u'\r', u'\n');
  const QString& text = FText;

  QFont font = QApplication::font();
  font.setPointSize(8);
  setFont(font);
  const QFontMetrics metrics(font);

  // Dialog units: horizontal ones are quarters of the average character width, vertical ones
  // eighths of the character height.
  const QSize ave = GetAveCharSize(metrics);
  const int hMargin = MulDiv(8, ave.width(), 4);
  const int vMargin = MulDiv(6, ave.height(), 8);
  const int hSpacing = MulDiv(8, ave.width(), 4);
  const int vSpacing = MulDiv(8, ave.height(), 8);
  // With an average width of 6 pixels this is (330 + 2) / 4 = 83 pixels.
  const int buttonWidth = MulDiv(55, ave.width(), 4);
  const int buttonHeight = MulDiv(16, ave.height(), 8);
  const int buttonSpacing = MulDiv(8, ave.width(), 4);
  constexpr int kIconSize = 32;

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  // Only the width limits the wrapping, at half the screen; the height of 0 is a starting value,
  // and the result is as tall as the text needs.
  const QRect textRect =
      metrics.boundingRect(QRect(0, 0, screenRect.width() / 2, 0), kTextFlags, text);
  const int textWidth = textRect.width();
  const int textHeight = textRect.height();

  const bool withIcon = DlgType != mtCustom;
  int clientWidth;
  int iconTextHeight = textHeight;
  if (withIcon) {
    clientWidth = textWidth + kIconSize + hSpacing + 2 * hMargin;
    iconTextHeight = std::max(textHeight, kIconSize);
  } else {
    clientWidth = 3 * hMargin + textWidth;
  }
  // The button row's height is counted even when no button is requested.
  const int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;

  setWindowTitle(MsgDlgCaption(DlgType));

  int x = hMargin;
  if (withIcon) {
    FIcon = new QLabel(this);
    FIcon->setObjectName(u"Image"_s);
    FIcon->setPixmap(style()->standardIcon(IconOf(DlgType)).pixmap(kIconSize, kIconSize));
    FIcon->setGeometry(hMargin, vMargin, kIconSize, kIconSize);
    x += kIconSize + hSpacing;
  }

  FMessage = new TMessageText(text, this);
  FMessage->setObjectName(u"Message"_s);
  FMessage->setGeometry(x, vMargin, textWidth, textHeight);

  // Buttons are laid out by ascending bit, whatever order the caller combined them in. FButtons
  // and FKinds grow together, so one index serves both.
  for (int bit = 0; bit < mbButtonCount; ++bit) {
    if (!(Buttons & (1u << bit)))
      continue;
    const auto kind = static_cast<TMsgDlgBtn>(bit);
    auto* button = new QPushButton(MsgDlgButtonCaption(kind), this);
    button->setObjectName(ObjectNameOf(kind));
    button->setAutoDefault(true);
    button->resize(buttonWidth, buttonHeight);
    const TModalResult result = MsgDlgButtonResult(kind);
    // A button whose result is mrNone stays unconnected, so clicking it leaves the dialog open.
    if (result != mrNone)
      connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    FButtons.push_back(button);
    FKinds.push_back(kind);
  }

  // Without buttons there is no row, and nothing to focus.
  int width = clientWidth;
  const int n = static_cast<int>(FButtons.size());
  if (n > 0) {
    const int rowWidth = n * buttonWidth + (n - 1) * buttonSpacing;
    // The row may need more room than the text. Three buttons of 83 with gaps of 12 take 273, so
    // with margins of 12 the window becomes at least 297 wide.
    if (width - 2 * hMargin < rowWidth)
      width = 2 * hMargin + rowWidth;
    int bx = (width - rowWidth) / 2;
    const int by = vMargin + iconTextHeight + vSpacing;
    for (QPushButton* button : FButtons) {
      button->move(bx, by);
      bx += buttonWidth + buttonSpacing;
    }
    FFocused = FButtons[static_cast<size_t>(MsgDlgFocusIndex(Buttons, DefaultIndex))];
    FFocused->setDefault(true);
    FFocused->setFocus();
  }
  setFixedSize(width, clientHeight);
  move(screenRect.x() + (screenRect.width() - width) / 2,
       screenRect.y() + (screenRect.height() - clientHeight) / 2);
}

void TAppMessageDlg::reject()
{
  // Clicking the button, rather than calling done() here, gives Escape exactly the result of that
  // button.
  for (size_t i = 0; i < FButtons.size(); ++i) {
    if (MsgDlgButtonIsCancel(FKinds[i])) {
      FButtons[i]->click();
      return;
    }
  }
}

void TAppMessageDlg::closeEvent(QCloseEvent* event)
{
  // QDialog would route the close through reject(), which is Escape's here.
  event->accept();
  // A dialog that is already hidden keeps the result it has.
  if (isVisible())
    done(mrCancel);
}

qint16 TAppMessageDlg::Execute(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                               qint16 DefaultIndex)
{
  TAppMessageDlg dialog(Msg, DlgType, Buttons, DefaultIndex);
  return static_cast<qint16>(dialog.exec());
}
