#pragma once

#include "data/TConSetConnection.h"
#include "exporter/ui/TConSetPage.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The page "SQL Server": the main pair and the read-only pair, each tested with the dialog's
// test connection, and saved into the settings file and the data module. An empty read-only pair
// (server or database) means "the same as the main pair".
class TConSetSQLPage : public TConSetPage
{
  Q_OBJECT

public:
  explicit TConSetSQLPage(TConSetForm& form);

  // The settings file into the fields; nothing is written.
  void Load();

  // Pair 1 is the main pair, pair 2 the read-only one.
  void ServerNamePropertiesInitPopup(int pair);
  void DBNamePropertiesInitPopup(int pair);
  void ServerNamePropertiesEditValueChanged(int pair);
  void DBNamePropertiesEditValueChanged(int pair);
  // TestBut is enabled exactly when the main pair's server and database are filled.
  void UpdateTestButton();

  // Whether the test connection opens with the pair (false without a message for an empty
  // server or database).
  bool TestMainConnection();
  bool TestReadOnlyConnection();

  void TestButClick();
  void SaveButClick();

  TConSetComboBox* ServerName = nullptr;
  TConSetComboBox* DBName = nullptr;
  QComboBox* Authentication = nullptr;
  QLineEdit* SQLUserName = nullptr;
  QLineEdit* SQLPassword = nullptr;
  TConSetComboBox* ServerName2 = nullptr;
  TConSetComboBox* DBName2 = nullptr;
  QComboBox* Authentication2 = nullptr;
  QLineEdit* SQLUserName2 = nullptr;
  QLineEdit* SQLPassword2 = nullptr;
  QPushButton* TestBut = nullptr;
  QPushButton* SaveBut = nullptr;
  QPushButton* CloseBut = nullptr;

private:
  TConSetConnection::Pair MainPair() const;
  TConSetConnection::Pair ReadOnlyPair() const;
  bool ReadOnlyPairEmpty() const;
  // The back-office tables are all in the test connection's database (a failure is logged).
  bool TablesPresent();
  bool CheckFields() const;
};
