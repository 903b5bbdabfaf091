#pragma once

#include <QStringList>
#include <QStringView>

// Command-line switches: a word introduced by "-" or "/", matched whole and without regard to
// case ("-install", "/UNINSTALL", "-Silent"). One parser serves both questions below, so a
// command line either installs or starts; "\INSTALL" is an ordinary argument.
//
// The arguments exclude the program name.
bool FindSwitch(const QStringList& arguments, QStringView name);

// True when "INSTALL" or "UNINSTALL" stands on the command line.
bool IsInstallMode(const QStringList& arguments);
