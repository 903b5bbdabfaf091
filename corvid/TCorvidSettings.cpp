#include "corvid/TCorvidSettings.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "data/MachineKey.h"
#include "data/TSettingsIni.h"

namespace {

const QString kSection = QStringLiteral("Corvid Settings");

}  // namespace

const TCorvidLogin* TCorvidSettings::Login(const QString& Market) const
{
  const auto found = Logins.find(Market);
  return found == Logins.end() ? nullptr : &found->second;
}

QStringList TCorvidSettings::MarketPieces(const QString& Markets)
{
  QStringList pieces;
  for (const QString& piece : Markets.split(u','))
    if (!piece.trimmed().isEmpty())
      pieces.push_back(piece.trimmed());
  return pieces;
}

TCorvidSettings TCorvidSettings::Read(const TSettingsIni& Ini, const QString& HomeFolder)
{
  TCorvidSettings s;
  s.HomeFolder = HomeFolder;
  s.TourOperatorName = Ini.ReadString(kSection, QStringLiteral("TourOperatorName"), {});
  s.ImageHost = Ini.ReadString(kSection, QStringLiteral("ImageHost"), {});
  s.DefaultHomepageHost = Ini.ReadString(kSection, QStringLiteral("DefaultHomepageHost"), {});
  s.SourceFolder = Ini.ReadString(kSection, QStringLiteral("SourceFolder"),
                                  JoinPath(HomeFolder, QStringLiteral("createdxmls")) + u'/');
  s.Markets = Ini.ReadString(kSection, QStringLiteral("Markets"),
                             QStringLiteral("CZLUMOMAR,SKTAVIMAR,CZTAVIMAR"));
  for (const QString& market : MarketPieces(s.Markets)) {
    const QString section = LoginSection(market);
    if (!Ini.SectionExists(section))
      continue;
    TCorvidLogin login;
    login.Database = Ini.ReadString(section, QStringLiteral("Database"), {});
    login.Agency = Ini.ReadString(section, QStringLiteral("Agency"), {});
    login.User = Ini.ReadString(section, QStringLiteral("User"), {});
    login.Password = Ini.ReadProtected(section, QStringLiteral("Password"));
    login.HasHomepageHost = Ini.ValueExists(section, QStringLiteral("HomepageHost"));
    login.HomepageHost = Ini.ReadString(section, QStringLiteral("HomepageHost"), {});
    s.Logins.insert_or_assign(market, std::move(login));
  }
  return s;
}

void TCorvidSettings::ProtectPasswords(TSettingsIni& Ini)
{
  const QString markets = Ini.ReadString(kSection, QStringLiteral("Markets"),
                                         QStringLiteral("CZLUMOMAR,SKTAVIMAR,CZTAVIMAR"));
  for (const QString& market : MarketPieces(markets)) {
    const QString section = LoginSection(market);
    if (!Ini.ValueExists(section, QStringLiteral("Password")))
      continue;
    const QString stored = Ini.ReadString(section, QStringLiteral("Password"), {});
    if (stored.isEmpty() || MachineKey::IsProtected(stored))
      continue;
    const QString plain = Ini.ReadProtected(section, QStringLiteral("Password"));
    if (Ini.WriteProtected(section, QStringLiteral("Password"), plain).IsOk())
      EventLog::Instance().Write(EventType::etInformation, kServiceName,
                                 section + QStringLiteral(": password now stored protected."));
  }
}
