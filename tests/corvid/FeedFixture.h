#pragma once

#include "common/ZipWriter.h"
#include "corvid/TCorvidXML.h"
#include "tests/corvid/CorvidFixture.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <functional>
#include <utility>

// The feed on top of the Corvid fixture: a home folder with createdxmls/, docs/ and out/, the
// fixture archives zipped under the clock's date, the feed's settings and a run that returns the
// history as (message, market) pairs.
template <typename Suite>
class FeedFixture : public CorvidFixture<Suite>
{
public:
  using CorvidFixture<Suite>::FHome;
  using Entry = std::pair<QString, QString>;

  void SetUp() override
  {
    CorvidFixture<Suite>::SetUp();
    for (const char* folder : {"createdxmls", "docs", "out"})
      QDir().mkpath(FHome.File(QString::fromLatin1(folder)));
    FSettings.TourOperatorName = QStringLiteral("Demo Tours");
    FSettings.ImageHost = QStringLiteral("img.example");
    FSettings.DefaultHomepageHost = QStringLiteral("www.example");
    FSettings.HomeFolder = FHome.Path();
    const char* agencies[][2] = {
        {"CZLUMOMAR", "AG1"}, {"SKTAVIMAR", "AG2"}, {"ILEXSK", "AG3"}, {"ILEXCZ", "AG4"}};
    for (const auto& [market, agency] : agencies) {
      TCorvidLogin login{QStringLiteral("bo"),
                         QString::fromLatin1(agency),
                         QStringLiteral("U1"),
                         QStringLiteral("Secret"),
                         {},
                         false};
      if (QByteArray(market) == "CZLUMOMAR") {
        login.HomepageHost = QStringLiteral("www.lumo.example");
        login.HasHomepageHost = true;
      }
      FSettings.Logins.insert_or_assign(QString::fromLatin1(market), login);
    }
  }

  QString Source() const { return FHome.File(QStringLiteral("createdxmls")); }
  QString Out() const { return FHome.File(QStringLiteral("out")); }

  // tests/data/corvid/<fixture> zipped as createdxmls/<stem>_<day>_<market>.zip; edit changes
  // the text first. Returns the archive's path.
  QString Archive(const QString& fixture, const QString& market,
                  const std::function<QString(QString)>& edit = {},
                  const QString& day = QStringLiteral("20190321"))
  {
    QString text = CorvidFixture<Suite>::ReadText(fixture);
    if (edit)
      text = edit(text);
    const QString stem = fixture.section(u'.', 0, 0) + u'_' + day + u'_' + market;
    const QString zip = Source() + u'/' + stem + QStringLiteral(".zip");
    const Status made = WriteZipArchiveFromBytes(zip, stem + QStringLiteral(".xml"), text.toUtf8());
    if (!made.IsOk())
      throw std::runtime_error(made.Message().toStdString());
    return zip;
  }

  std::vector<Entry> Run(const QString& markets, const QString& target = {})
  {
    TCorvidXML feed(Source(), target.isEmpty() ? Out() : target, {}, markets, FSettings,
                    [this] { return this->FNow; });
    std::vector<Entry> seen;
    feed.Notification().push_back([&](const THistory& h) {
      seen.emplace_back(h.Message, h.Market);
      if (FOnReport)
        FOnReport(h);
    });
    feed.Execute();
    std::vector<Entry> history;
    for (const THistory& h : *feed.History())
      history.emplace_back(h.Message, h.Market);
    EXPECT_EQ(history, seen) << "every report reaches the notifications";
    return history;
  }

  // Entries of a history without the progress lines.
  static std::vector<Entry> WithoutProgress(const std::vector<Entry>& history)
  {
    std::vector<Entry> kept;
    for (const Entry& e : history)
      if (!e.first.endsWith(QStringLiteral("] File in progress")) ||
          e.second == u"RWDestination Error")
        kept.push_back(e);
    return kept;
  }

  // A document's saved form: trees that are equal save to equal bytes.
  static QByteArray Tree(const QString& path)
  {
    IXMLDocument doc;
    if (!IXMLDocument::LoadFromFile(path, doc).IsOk())
      return "(unreadable " + path.toUtf8() + ")";
    return doc.SaveToBytes();
  }

  static QStringList ZipEntries(const QString& path)
  {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
      return {QStringLiteral("(no archive)")};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
      names.push_back(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
    zip_close(archive);
    return names;
  }

  QStringList Docs() const
  {
    return QDir(FHome.File(QStringLiteral("docs")))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  TCorvidSettings FSettings;
  // Called with each report as the feed makes it: a test acts in the middle of a run.
  std::function<void(const THistory&)> FOnReport;
};
