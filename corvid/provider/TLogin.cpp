#include "corvid/provider/TLogin.h"

#include "corvid/provider/TDatabaseManager.h"
#include "corvid/provider/TGlobalVars.h"

#include <sodium.h>

#include <stdexcept>

QString TLogin::NewToken()
{
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium could not be initialised");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  const QString hex =
      QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex().toUpper());
  return u'{' + hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' +
         hex.mid(16, 4) + u'-' + hex.mid(20, 12) + u'}';
}

namespace {

IGarbageCollector<db::Query> OpenUserRecord(const QString& Agency, const QString& Code)
{
  return TDatabaseManager::CreateDataSet(
      CorvidSql(QStringLiteral("OpenUserRecord")),
      {db::Value::String(QStringLiteral("Agency")), db::Value::String(Agency),
       db::Value::String(QStringLiteral("Code")), db::Value::String(Code)},
      true);
}

}  // namespace

IGarbageCollector<TLoginResult> TLogin::tryLogin(const QString& DB, const QString& Agency,
                                                 const QString& User, const QString& Pwd)
{
  auto result = std::make_shared<TLoginResult>();
  if (DB.isEmpty() || User.isEmpty() || Pwd.isEmpty()) {
    result->Description = QStringLiteral("Failure");
    return result;
  }
  const auto user = OpenUserRecord(Agency, User);
  if (user->IsEmpty()) {
    result->Description = QStringLiteral("No such user defined, account disabled!");
    return result;
  }
  if (user->FieldByName(u"Pass").AsString() != Pwd) {
    result->Description = QStringLiteral("Wrong password is entered!");
    return result;
  }
  const QDateTime now = DataNow();
  const db::Value expDate = user->FieldByName(u"ExpDate");
  const QDateTime expiry = expDate.IsNull() ? now.addSecs(24 * 3600) : expDate.AsDateTime();
  if (now > expiry) {
    result->Description = QStringLiteral("Sorry, but your password is expired!");
    return result;
  }

  auto text = [&](const char16_t* column) { return user->FieldByName(column).AsString(); };
  TGlobalVars vars;
  vars.AuthType = TAuthTypes::atUser;
  vars.dbName = DB;
  if (!user->FieldByName(u"CustomRegID").IsNull())
    vars.customRegID = text(u"CustomRegID");
  vars.AgencyID = Agency.trimmed().toUpper();
  vars.AgencyName = text(u"AgencyName");
  vars.UserID = User.trimmed().toUpper();
  vars.UserName = text(u"UserName");
  vars.OprOffice = text(u"OprOffice");
  vars.Operator_ = text(u"Operator");
  vars.Market = text(u"Market");
  vars.BlackList = text(u"BlackList") == u"Y";
  vars.MainOffice = text(u"MainOffice");
  vars.MainOfficeName = text(u"MainOfficeName");
  vars.SaleCur = text(u"Cur");
  vars.isB2CAgency = user->FieldByName(u"WorkType").AsInteger() == 2;
  vars.hbVersion = text(u"HbVersion");
  vars.webVersion = text(u"WebVersion");
  vars.AgreementCheck = user->FieldByName(u"AgreeCheck").AsInteger() != 0;
  vars.ContractCheck = user->FieldByName(u"ContractCnt").AsLargeInt() != 0;

  result->AuthKey = NewToken();
  result->Description = QStringLiteral("OK");
  result->Authenticated = true;
  Sessions().Add(result->AuthKey, std::move(vars));
  return result;
}
