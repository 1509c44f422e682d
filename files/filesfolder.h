#pragma once
// Where both programs keep QUORAN.ini, I2CDef.txt and IOs.txt: one rule for
// the window and brevatel-i2c, so that brevatel-i2c detect --list names the
// chips from the same I2CDef.txt as the System page.
//
// A program that runs from a folder of its own and can write it (a build
// tree, a portable copy) keeps them beside itself. An installed program
// (share/brevatel/ beside its bin/ folder), or one whose folder it cannot
// write, keeps them in the user's configuration folder,
// $XDG_CONFIG_HOME/brevatel/ (by default ~/.config/brevatel/): the program's
// own folder is then shared by every user, or belongs to root (who could
// write /usr/bin, but should not find QUORAN.ini there).

#include <QString>

// The folder with its trailing separator. Where it is the configuration
// folder, it is created on first use, and the shipped I2CDef.txt and IOs.txt
// that are not there yet are copied into it from the installed data folder
// (or, for a copy that is not installed, from beside the program), so the
// user has them to edit; nothing already there is overwritten. When that
// fails the folder is still the answer: reading and writing the files there
// then give their usual messages with the full path.
QString filesFolder(const QString &programFolder);
// The same for the running program's folder.
QString filesFolder();

// The installed data folder of a program in programFolder (share/brevatel/
// beside bin/, with its trailing separator); empty when there is none.
QString installedDataFolder(const QString &programFolder);
// $XDG_CONFIG_HOME/brevatel/ or ~/.config/brevatel/ (the system's
// equivalent elsewhere), with its trailing separator.
QString userConfigFolder();
