#include "corvid/provider/TLogin.h"
#include "tests/corvid/CorvidFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TLoginTest : public CorvidFixture<TLoginTest>
{
};

TEST_F(TLoginTest, EachRefusalHasItsDescriptionAndOpensNoSession)
{
  struct Case
  {
    const char* DB;
    const char* Agency;
    const char* User;
    const char* Pwd;
    const char* Description;
    bool Queries;
  };
  const Case cases[] = {
      {"", "AG1", "U1", "Secret", "Failure", false},
      {"bo", "AG1", "", "Secret", "Failure", false},
      {"bo", "AG1", "U1", "", "Failure", false},
      {"bo", "AG1", "U9", "Secret", "No such user defined, account disabled!", true},
      {"bo", "AG1", "U3", "Secret", "No such user defined, account disabled!", true},
      {"bo", "AG2", "U3", "Secret", "No such user defined, account disabled!", true},
      {"bo", "ag1", "U1", "Secret", "No such user defined, account disabled!", true},
      {"bo", "AG1", "U1", "secret", "Wrong password is entered!", true},
      {"bo", "AG1", "U1", "Secret ", "Wrong password is entered!", true},
      {"bo", "AG1", "U2", "Secret", "Sorry, but your password is expired!", true},
  };
  for (const Case& c : cases) {
    FStatements.clear();
    const auto result = TLogin::tryLogin(QString::fromLatin1(c.DB), QString::fromLatin1(c.Agency),
                                         QString::fromLatin1(c.User), QString::fromLatin1(c.Pwd));
    EXPECT_EQ(result->Description, QString::fromLatin1(c.Description)) << c.User << c.Pwd;
    EXPECT_FALSE(result->Authenticated);
    EXPECT_TRUE(result->AuthKey.isEmpty());
    EXPECT_EQ(!FStatements.empty(), c.Queries) << c.User << c.Pwd;
  }
  EXPECT_EQ(Sessions().Count(), 0);
}

TEST_F(TLoginTest, LoginOpensASessionFilledFromTheUsersRows)
{
  const auto first =
      TLogin::tryLogin(u"bo"_s, u" ag1 "_s.trimmed().toUpper(), u"U1"_s, u"Secret"_s);
  const auto second = TLogin::tryLogin(u"bo"_s, u"AG1"_s, u"U1"_s, u"Secret"_s);
  ASSERT_TRUE(first->Authenticated);
  EXPECT_EQ(first->Description, u"OK");
  const QRegularExpression form(
      QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
  EXPECT_TRUE(form.match(first->AuthKey).hasMatch()) << first->AuthKey.toStdString();
  EXPECT_TRUE(form.match(second->AuthKey).hasMatch());
  EXPECT_EQ(first->AuthKey[15], u'4') << "a version-4 token";
  EXPECT_NE(first->AuthKey, second->AuthKey);
  EXPECT_EQ(Sessions().Count(), 2);

  const auto vars = Sessions().Find(first->AuthKey);
  ASSERT_TRUE(vars);
  EXPECT_EQ(vars->AuthType, TAuthTypes::atUser);
  EXPECT_EQ(vars->dbName, u"bo");
  EXPECT_EQ(vars->AgencyID, u"AG1");
  EXPECT_EQ(vars->AgencyName, u"Agency One");
  EXPECT_EQ(vars->UserID, u"U1");
  EXPECT_EQ(vars->UserName, u"User One");
  EXPECT_EQ(vars->Market, u"CZLUMOMAR");
  EXPECT_EQ(vars->OprOffice, u"OF1");
  EXPECT_EQ(vars->Operator_, u"LUMO");
  EXPECT_EQ(vars->MainOfficeName, u"Agency One");
  EXPECT_EQ(vars->SaleCur, u"CZK");
  EXPECT_EQ(vars->customRegID, u"DEMO1");
  EXPECT_EQ(vars->hbVersion, u"5.1");
  EXPECT_EQ(vars->webVersion, u"W7");
  EXPECT_FALSE(vars->BlackList);
  EXPECT_FALSE(vars->isB2CAgency);
  EXPECT_TRUE(vars->AgreementCheck);
  EXPECT_TRUE(vars->ContractCheck) << "one active contract holds today";

  // The other agency: a main office of its own, blacklisted, B2C, an expiry a minute ahead.
  const auto other = TLogin::tryLogin(u"bo"_s, u"AG2"_s, u"U1"_s, u"Secret"_s);
  ASSERT_TRUE(other->Authenticated) << other->Description.toStdString();
  const auto two = Sessions().Find(other->AuthKey);
  EXPECT_EQ(two->Market, u"SKTAVIMAR");
  EXPECT_EQ(two->MainOfficeName, u"Agency One");
  EXPECT_TRUE(two->BlackList);
  EXPECT_TRUE(two->isB2CAgency);
  EXPECT_FALSE(two->ContractCheck);
  EXPECT_TRUE(two->customRegID == u"DEMO1");

  Sessions().Remove(first->AuthKey);
  EXPECT_FALSE(Sessions().Find(first->AuthKey));
  EXPECT_TRUE(Sessions().Find(second->AuthKey)) << "tokens compare exactly";
  EXPECT_FALSE(Sessions().Find(second->AuthKey.toLower()));
}

}  // namespace
