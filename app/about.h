#pragma once
// "Hilfe", "Über Brevatel": the program's version, its licence and the Qt
// it runs on.

#include <QString>

QString aboutTitle();
// "Brevatel 0.1", the licence as --version gives it (setup/version.h), and
// "Qt 6.4.2".
QString aboutText();
