/*
 * Edits the image folder and URL as two text fields that mirror one section of the settings file.
 * The form calls Load while it is being built; InviaSaveClick goes the other way, checking the
 * texts, writing the section and then having the core form load the values again.
 */
#include "exporter/ui/TConSetInviaPage.h"

#include "data/SettingsKeys.h"
#include "exporter/TMainForm.h"
#include "exporter/ui/TConSetForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace settings_keys;

TConSetInviaPage::TConSetInviaPage(TConSetForm& form) : TConSetPage(form, u"InviaPage"_s)
{
  ImageFilesPath = AddEdit(u"ImageFilesPath"_s);
  ImageFilesUrl = AddEdit(u"ImageFilesUrl"_s);
  InviaSave = AddButton(u"InviaSave"_s, u"&Save"_s);
  InviaClose = AddButton(u"InviaClose"_s, u"&Close"_s);

  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  fields->addRow(u"Image Files Path"_s, ImageFilesPath);
  fields->addRow(u"Image Files Url"_s, ImageFilesUrl);
  layout->addLayout(fields);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(InviaSave);
  buttons->addWidget(InviaClose);
  layout->addLayout(buttons);

  connect(InviaSave, &QPushButton::clicked, this, [this] { InviaSaveClick(); });
  connect(InviaClose, &QPushButton::clicked, this, [this] { FForm.CloseButClick(); });
}

void TConSetInviaPage::Load()
{
  ImageFilesPath->setText(FForm.Settings().ReadString(kInviaSettings, kImageFilesPath, QString()));
  ImageFilesUrl->setText(FForm.Settings().ReadString(kInviaSettings, kImageFilesUrl, QString()));
}

void TConSetInviaPage::InviaSaveClick()
{
  // Both texts are checked before anything is written, so a bad URL leaves the stored path as it
  // was too.
  if (!CheckNoLineBreaks({{u"Image Files Path"_s, ImageFilesPath->text()},
                          {u"Image Files Url"_s, ImageFilesUrl->text()}}))
    return;
  const Status written = FForm.Settings().WriteSection(
      kInviaSettings,
      {{kImageFilesPath, ImageFilesPath->text()}, {kImageFilesUrl, ImageFilesUrl->text()}});
  // After a failed write the core form is not told to reload, and the dialog keeps the typed texts
  // for another try.
  if (!written) {
    SettingsNotSaved(written);
    return;
  }
  // The folder and URL as the start loads them.
  FForm.Form().FormShow();
}
