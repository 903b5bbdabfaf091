#pragma once

#include "tests/data/TemplatesTest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>

// Shared by the tests of the group templates (a group list and the price list of one group, as
// the group styles run them). Derive as
//   class FooTest : public GroupTemplateTest<FooTest>
// with static constexpr const char* kFixtures, kGroupList and kPriceList (the components),
// kPriceMacro (the price list's macro), static constexpr bool kGroupRecId (the group list has
// the hotel's "RecId" column), a struct Group derived from group_templates::Group and
//   void StyleParameters(db::Statement& q, const Group& group)
// that sets the price list's parameters of the style's own.
namespace group_templates {

// The group a case prices and the run's macro text.
struct Group
{
  QString Hotel = QStringLiteral("ABC1");
  QString HolPack = QStringLiteral("PK01");
  QString Market = QStringLiteral("RU");
  QString Operator = QStringLiteral("OP1");
  QString Macro;
};

// What one price-list run gives back.
struct Priced
{
  bool HasDocument = false;
  QByteArray Document;
  int HasEB = -1;
  int HasPrice = -1;
};

// A back-office state in which a group has no line: the change, the group's hotel, the macro.
struct NoLines
{
  const char* name;
  const char* change;
  const char* hotel;
  const char* macro;
};

}  // namespace group_templates

template <typename Suite>
class GroupTemplateTest : public TemplateTest<Suite>
{
protected:
  using Priced = group_templates::Priced;

  // Runs the price list as the worker does: hasEB and hasPrice in-out with the start values 0
  // and 1 (here 1 and 0, so that the template's own values show).
  template <typename Group>
  Priced Price(const Group& group)
  {
    const QString component = QString::fromLatin1(Suite::kPriceList);
    db::Statement q(this->FConnection, SqlTemplate(component), component);
    q.ParamByName(u"hasEB").SetInOut(true);
    q.ParamByName(u"hasPrice").SetInOut(true);
    q.SetMacro(QString::fromLatin1(Suite::kPriceMacro), group.Macro);
    q.ParamByName(u"Hotel").SetString(group.Hotel);
    q.ParamByName(u"HolPack").SetString(group.HolPack);
    q.ParamByName(u"Market").SetString(group.Market);
    q.ParamByName(u"Operator").SetString(group.Operator);
    static_cast<Suite*>(this)->StyleParameters(q, group);
    q.ParamByName(u"hasEB").SetSmallInt(1);
    q.ParamByName(u"hasPrice").SetSmallInt(0);
    Priced result;
    result.HasDocument = q.ExecuteXml(result.Document);
    result.HasEB = q.ParamByName(u"hasEB").GetValue().AsInteger();
    result.HasPrice = q.ParamByName(u"hasPrice").GetValue().AsInteger();
    return result;
  }

  // The groups the group list shows under styleNo (none: the early-booking run), one
  // "[RecId ]Hotel/HolPack/Market/Operator MaxCheckIn" each.
  QStringList Groups(std::optional<int> styleNo,
                     std::initializer_list<std::pair<QString, QString>> macros = {})
  {
    const QString component = QString::fromLatin1(Suite::kGroupList);
    db::Query q(this->FConnection, SqlTemplate(component), component);
    for (const auto& [name, text] : macros)
      q.SetMacro(name, text);
    if (styleNo)
      q.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(*styleNo));
    else
      q.ParamByName(u"StyleNo").SetNull(db::FieldType::ftSmallInt);
    QStringList rows;
    for (q.Open(); !q.Eof(); q.Next())
      rows << (Suite::kGroupRecId ? q.FieldByName(u"RecId").AsString() + u' ' : QString()) +
                  q.FieldByName(u"Hotel").AsString() + u'/' + q.FieldByName(u"HolPack").AsString() +
                  u'/' + q.FieldByName(u"Market").AsString() + u'/' +
                  q.FieldByName(u"Operator").AsString() + u' ' +
                  q.FieldByName(u"MaxCheckIn").AsDateTime().toString(u"yyyy-MM-dd HH:mm");
    return rows;
  }

  // In each state the price list says that the group has no price and returns no document.
  void ExpectNoPrice(std::initializer_list<group_templates::NoLines> cases)
  {
    for (const group_templates::NoLines& c : cases) {
      SCOPED_TRACE(c.name);
      this->Reload({QStringLiteral("base.sql")});
      if (*c.change)
        this->Exec(QString::fromLatin1(c.change));
      typename Suite::Group group;
      group.Hotel = QString::fromLatin1(c.hotel);
      group.Macro = QString::fromLatin1(c.macro);
      const Priced p = Price(group);
      EXPECT_FALSE(p.HasDocument);
      EXPECT_EQ(p.HasPrice, 0);
      EXPECT_EQ(p.HasEB, 0);
    }
  }
};
