/*
 * Builds TAppMessageDlg with real widgets and checks its size, its buttons and how keys and
 * closing end it. The expected geometry is worked out anew from the dialog's font, so the tests
 * hold for whatever font the machine has. Most tests show the dialog without a modal loop and send
 * events to it directly; one goes through ShowAppMessage and answers from a timer. main() creates
 * the QApplication that all of this needs.
 */
#include "applib/AppMessage.h"
#include "applib/ui/TAppMessageDlg.h"
#include "tests/support/SuiteGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

namespace {

// Button sets are bit masks, one bit per button, so they are combined with "|".
constexpr TMsgDlgButtons kOk = MsgDlgButton(mbOK);
constexpr TMsgDlgButtons kYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);

// sendEvent delivers at once and past the window system, so the result can be checked on the next
// line. The target gets the release even if the press closed the dialog, so it must still exist
// then.
void PressKey(QWidget* target, int key)
{
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// Where a key goes: the focused widget of the dialog (the dialog itself without one).
QWidget* KeyTarget(QWidget* dialog)
{
  // The window's own focus child, known even while the window is not the active one;
  // QApplication::focusWidget() would depend on activation.
  QWidget* focus = dialog->focusWidget();
  return focus ? focus : dialog;
}

// Keeps the order of Buttons(), so a comparison checks the sequence of the buttons as well as
// their texts.
QStringList Captions(const TAppMessageDlg& dialog)
{
  QStringList captions;
  for (const QPushButton* button : dialog.Buttons())
    captions.push_back(button->text());
  return captions;
}

}  // namespace

TEST(TAppMessageDlg, LayoutFollowsTheAverageCharacterSize)
{
  struct Case
  {
    const char* What;
    QString Msg;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    QStringList Captions;
  };
  // Long enough to wrap, with a tab to test that tabs are expanded in measuring as in drawing.
  const QString longMessage =
      u"The export of style 5 could not write its file\tbecause the "
      "folder is full; "_s.repeated(6);
  const Case cases[] = {
      {"one line of type 2", u"Connection error for general."_s, mtInformation, kOk, {u"&Ok"_s}},
      {"type 4",
       u"Harbora XML Export will be shut down!\rAre you sure?"_s,
       mtCustom,
       kYesNo,
       {u"&Yes"_s, u"&No"_s}},
      {"a long message", longMessage, mtError, kOk, {u"&Ok"_s}},
      {"six buttons",
       u"x"_s,
       mtWarning,
       MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbOK) | MsgDlgButton(mbCancel) |
           MsgDlgButton(mbAbort) | MsgDlgButton(mbHelp),
       {u"&Yes"_s, u"&No"_s, u"&Ok"_s, u"&Cancel"_s, u"&Abort"_s, u"&Help"_s}},
  };
  // The caption of mtCustom is the application name, so it must be set before the titles are
  // compared.
  QCoreApplication::setApplicationName(u"Harbora XML Export"_s);
  const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TAppMessageDlg dialog(c.Msg, c.Type, c.Buttons, 0);
    const QFontMetrics metrics(dialog.font());
    EXPECT_EQ(dialog.font().pointSize(), 8);
    // Sizes are given in dialog units: a quarter of the average character width across and an
    // eighth of its height down. With an average of 8 by 16 pixels the margins are 16 and 12, the
    // vertical spacing is 16 and a button is 110 by 32.
    const QSize ave = GetAveCharSize(metrics);
    const int hMargin = MulDiv(8, ave.width(), 4), vMargin = MulDiv(6, ave.height(), 8);
    const int hSpacing = hMargin, vSpacing = MulDiv(8, ave.height(), 8);
    const int buttonWidth = MulDiv(55, ave.width(), 4), buttonHeight = MulDiv(16, ave.height(), 8);
    QString shown = c.Msg;
    // Messages use CR as their line break; the text is measured as it is shown, with LF.
    shown.replace(u'\r', u'\n');
    // The width is the limit for wrapping. The height of 0 does not cut anything, as the returned
    // rectangle grows with the text.
    const QRect text = metrics.boundingRect(QRect(0, 0, halfScreen, 0),
                                            Qt::TextWordWrap | Qt::TextExpandTabs, shown);
    ASSERT_LE(text.width(), halfScreen);

    const bool icon = c.Type != mtCustom;
    // The icon is 32 pixels high, so a short text beside it does not make the upper part lower
    // than that.
    const int iconText = icon ? std::max(text.height(), 32) : text.height();
    const int n = static_cast<int>(c.Captions.size());
    // One gap fewer than buttons: six buttons of 110 with gaps of 16 need 740 pixels.
    const int row = n * buttonWidth + (n - 1) * hMargin;
    int width = icon ? text.width() + 32 + hSpacing + 2 * hMargin : 3 * hMargin + text.width();
    // The row can be wider than the text. In the six-button case with "x" the sizes above give 740
    // plus two margins of 16, so 772.
    width = std::max(width, 2 * hMargin + row);
    const int height = iconText + buttonHeight + vSpacing + 2 * vMargin;

    EXPECT_EQ(dialog.size(), QSize(width, height));
    EXPECT_EQ(dialog.windowTitle(), MsgDlgCaption(c.Type));
    EXPECT_EQ(dialog.IconWidget() != nullptr, icon);
    if (icon) {
      EXPECT_EQ(dialog.IconWidget()->geometry(), QRect(hMargin, vMargin, 32, 32));
    }
    const int textLeft = icon ? hMargin + 32 + hSpacing : hMargin;
    EXPECT_EQ(dialog.MessageWidget()->geometry(),
              QRect(textLeft, vMargin, text.width(), text.height()));
    EXPECT_EQ(Captions(dialog), c.Captions);
    // The row is centred: (772 - 740) / 2 starts it at 16, exactly the margin, when the row sets
    // the width.
    int x = (width - row) / 2;
    for (const QPushButton* button : dialog.Buttons()) {
      EXPECT_EQ(button->geometry(),
                QRect(x, vMargin + iconText + vSpacing, buttonWidth, buttonHeight));
      x += buttonWidth + hMargin;
    }
  }

  // The one-line message fits one line beside the icon; the long one wraps at half the screen.
  TAppMessageDlg info(u"Connection error for general."_s, mtInformation, kOk, 0);
  EXPECT_LT(info.MessageWidget()->height(), 32);
  TAppMessageDlg longOne(longMessage, mtError, kOk, 0);
  EXPECT_GT(longOne.MessageWidget()->height(), 2 * QFontMetrics(longOne.font()).height());
  EXPECT_EQ(MsgDlgCaption(mtCustom), u"Harbora XML Export"_s);
}

TEST(TAppMessageDlg, EveryButtonClosesWithItsResultButHelp)
{
  // Indexed by the button's bit, so the order must follow the bit numbers. mrNo and mrAll occur
  // twice, as different buttons may share a result.
  const TModalResult results[mbButtonCount] = {mrYes,    mrNo,  mrOk, mrCancel, mrAbort, mrRetry,
                                               mrIgnore, mrAll, mrNo, mrAll,    mrNone};
  for (int bit = 0; bit < mbButtonCount; ++bit) {
    TAppMessageDlg dialog(u"x"_s, mtConfirmation, static_cast<TMsgDlgButtons>(1u << bit), 0);
    // The dialog must be visible first, or the check that a click hides it would pass without a
    // click.
    dialog.show();
    ASSERT_EQ(dialog.Buttons().size(), 1u);
    dialog.Buttons()[0]->click();
    EXPECT_EQ(dialog.result(), results[bit]) << "bit " << bit;
    EXPECT_EQ(dialog.isVisible(), bit == mbHelp) << "bit " << bit;
  }
}

TEST(TAppMessageDlg, EnterPressesTheFocusedButtonEscapeTheFirstCancelOne)
{
  // Close confirmation: kind 4, default button 2.
  TAppMessageDlg confirm(u"Harbora XML Export will be shut down!\rAre you sure?"_s, mtConfirmation,
                         kYesNo, 1);
  confirm.show();
  // The index passed above counts from 0, so 1 means the second button, No.
  ASSERT_NE(confirm.FocusedButton(), nullptr);
  EXPECT_EQ(confirm.FocusedButton()->text(), u"&No"_s);
  PressKey(KeyTarget(&confirm), Qt::Key_Return);
  EXPECT_EQ(confirm.result(), mrNo);
  EXPECT_FALSE(confirm.isVisible());

  struct Case
  {
    const char* What;
    TMsgDlgButtons Buttons;
    int Result;  // -1: stays open
  };
  // Escape takes the first button that can stand for a refusal: No wins over Cancel when both are
  // there, and No to All answers like No. With a lone Ok or Help there is none, so the key does
  // nothing.
  const Case cases[] = {
      {"Yes and No", kYesNo, mrNo},
      {"Ok and Cancel", kOk | MsgDlgButton(mbCancel), mrCancel},
      {"No before Cancel", MsgDlgButton(mbNo) | MsgDlgButton(mbCancel), mrNo},
      {"No to All", MsgDlgButton(mbYesToAll) | MsgDlgButton(mbNoToAll), mrNo},
      {"a lone Ok", kOk, -1},
      {"Help only", MsgDlgButton(mbHelp), -1},
  };
  for (const Case& c : cases) {
    TAppMessageDlg dialog(u"x"_s, mtWarning, c.Buttons, 0);
    dialog.show();
    PressKey(KeyTarget(&dialog), Qt::Key_Escape);
    if (c.Result < 0) {
      EXPECT_TRUE(dialog.isVisible()) << c.What;
      // No answer has been given yet, so the result is still the one of an open dialog.
      EXPECT_EQ(dialog.result(), mrNone) << c.What;
    } else {
      EXPECT_FALSE(dialog.isVisible()) << c.What;
      EXPECT_EQ(dialog.result(), c.Result) << c.What;
    }
    // Closing the window always ends it with 2.
    if (dialog.isVisible()) {
      dialog.close();
      EXPECT_FALSE(dialog.isVisible()) << c.What;
      EXPECT_EQ(dialog.result(), mrCancel) << c.What;
    }
  }

  // With the same buttons Escape gives mrNo, but closing the window gives mrCancel although there
  // is no Cancel button.
  TAppMessageDlg yesNo(u"x"_s, mtConfirmation, kYesNo, 1);
  yesNo.show();
  yesNo.close();
  EXPECT_EQ(yesNo.result(), mrCancel);
}

TEST(TAppMessageDlg, DefaultIndexOutsideTheButtonsFocusesTheLast)
{
  struct Case
  {
    qint16 DefaultButton;  // as ShowAppMessage counts, from 1
    QString Focused;
  };
  // After the step to counting from 0, the values 0 and 9 become -1 and 8. Both lie outside the
  // two buttons, so the last one, No, gets the focus.
  const Case cases[] = {{1, u"&Yes"_s}, {2, u"&No"_s}, {0, u"&No"_s}, {9, u"&No"_s}};
  for (const Case& c : cases) {
    TAppMessageDlg dialog(u"x"_s, mtConfirmation, kYesNo, static_cast<qint16>(c.DefaultButton - 1));
    ASSERT_NE(dialog.FocusedButton(), nullptr);
    EXPECT_EQ(dialog.FocusedButton()->text(), c.Focused) << c.DefaultButton;
    EXPECT_TRUE(dialog.FocusedButton()->isDefault());
  }

  // No buttons: no row and nothing focused; the window is as wide as the text needs.
  TAppMessageDlg none(u"x"_s, mtCustom, 0, 0);
  EXPECT_TRUE(none.Buttons().empty());
  EXPECT_EQ(none.FocusedButton(), nullptr);
  const QSize ave = GetAveCharSize(QFontMetrics(none.font()));
  // The width without an icon is three margins plus the text; with no button row nothing can widen
  // it.
  EXPECT_EQ(none.width(), 3 * MulDiv(8, ave.width(), 4) + none.MessageWidget()->width());
}

TEST(TAppMessageDlg, MarkupIsShownAsItStands)
{
  TAppMessageDlg dialog(u"<b>x</b>"_s, mtError, kOk, 0);
  EXPECT_EQ(dialog.MessageText(), u"<b>x</b>"_s);
  const QFontMetrics metrics(dialog.font());
  // The width is that of the literal text, tags included. Read as markup it would shrink to a bold
  // "x", which the next check rules out as well.
  EXPECT_EQ(dialog.MessageWidget()->width(), metrics.horizontalAdvance(u"<b>x</b>"_s));
  EXPECT_GT(dialog.MessageWidget()->width(), 3 * metrics.horizontalAdvance(u'x'));
  EXPECT_TRUE(dialog.findChildren<QLabel*>(QString(), Qt::FindChildrenRecursively).size() <= 1);
}

TEST(TAppMessageDlg, ShowAppMessageGoesThroughTheRegisteredPresenter)
{
  // The presenter is global, so it is taken out again at the end and later tests do not open
  // dialogs through it.
  SetAppMessagePresenter(&TAppMessageDlg::Execute);
  int seen = 0;
  // Once the dialog runs its own loop: Enter on its focused button.
  QTimer::singleShot(0, [&] {
    // The timer is set before the call because ShowAppMessage blocks until the dialog ends; the
    // handler then runs inside the dialog's own loop.
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog)
      return;
    ++seen;
    PressKey(KeyTarget(dialog), Qt::Key_Return);
  });
  // The default button counts from 1 here, so 2 is No, and Enter on it gives mrNo.
  EXPECT_EQ(ShowAppMessage(u"Harbora XML Export will be shut down!\rAre you sure?"_s, 4, 2), mrNo);
  // Proves that the answer came from the key press on a real modal dialog.
  EXPECT_EQ(seen, 1);
  SetAppMessagePresenter(nullptr);
}

TEST(TAppMessageDlg, InformationDialogPicture)
{
  TAppMessageDlg dialog(u"Connection error for general."_s, mtInformation, kOk, 0);
  // grab() renders the widget into a pixmap, so the dialog need not be shown.
  const QPixmap client = dialog.grab();
  ASSERT_FALSE(client.isNull());
  // The window's caption above its client area, as a title bar would show it.
  const int titleHeight = QFontMetrics(dialog.font()).height() + 8;
  QImage picture(client.width(), client.height() + titleHeight, QImage::Format_RGB32);
  picture.fill(QColor(0x30, 0x50, 0x90));
  QPainter painter(&picture);
  painter.setFont(dialog.font());
  painter.setPen(Qt::white);
  painter.drawText(QRect(6, 0, client.width() - 12, titleHeight), Qt::AlignVCenter,
                   dialog.windowTitle());
  painter.drawPixmap(0, titleHeight, client);
  // The painter must let go of the image before it is saved.
  painter.end();
  const QString file = QStringLiteral(HB_BINARY_DIR "/tests/applib/AppMessageDlg-Info.png");
  ASSERT_TRUE(picture.save(file)) << file.toStdString();
  EXPECT_EQ(dialog.windowTitle(), u"Info"_s);
  ASSERT_EQ(dialog.Buttons().size(), 1u);
  const QRect ok = dialog.Buttons()[0]->geometry();
  // Halving whole pixels can round either way, so one pixel of difference is allowed.
  EXPECT_LE(std::abs(ok.center().x() - dialog.width() / 2), 1);
}

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  InstallSuiteSetUpGuard();
  // Also when the build lists the tests: real widgets, no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must come after the platform variable is set, as the platform is chosen here, and before the
  // tests run, since widgets cannot be created without it. InitGoogleTest has already taken its
  // own options out of argv.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
