#pragma once

#include <QString>
#include <QStringList>

#include <map>

class TSettingsIni;

// The login section "Corvid Login <market>" of one market.
struct TCorvidLogin
{
  QString Database;
  QString Agency;
  QString User;
  QString Password;  // clear text, in memory only
  QString HomepageHost;
  bool HasHomepageHost = false;
};

// What the Corvid feed reads from the settings file, copied on the main thread into the run's
// snapshot: the feed never reads the file itself.
struct TCorvidSettings
{
  QString TourOperatorName;
  QString ImageHost;
  QString DefaultHomepageHost;
  QString SourceFolder;  // default <home>/createdxmls/
  QString Markets;       // default "CZLUMOMAR,SKTAVIMAR,CZTAVIMAR"
  QString HomeFolder;    // the scratch documents go to <home>/docs
  // By market piece as the market list writes it (trimmed); a market without its section has no
  // entry.
  std::map<QString, TCorvidLogin> Logins;

  // The login of Market, or null when the settings file has no section for it.
  const TCorvidLogin* Login(const QString& Market) const;

  // The market list's pieces, trimmed, empty ones left out.
  static QStringList MarketPieces(const QString& Markets);

  static QString LoginSection(const QString& Market)
  {
    return QStringLiteral("Corvid Login ") + Market;
  }

  // Reads [Corvid Settings] and the login sections of the configured markets.
  static TCorvidSettings Read(const TSettingsIni& Ini, const QString& HomeFolder);

  // Nothing else writes the Corvid sections, so a hand-written password would stay in clear:
  // each configured market's plain Password is written back protected, with an info entry
  // "Corvid Login <M>: password now stored protected.". Main thread, at the style-9 launch.
  static void ProtectPasswords(TSettingsIni& Ini);
};
