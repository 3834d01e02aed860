#pragma once

#include <QString>

class QWidget;

// What the manager and its sources tell the user themselves, beside the condition the
// application reports: shown over the application's window as the program shows its errors.
void ShowManagerMessage(QWidget* Parent, const QString& Text);

// A device that does not end its scan keeps SANE from starting afresh until it does.
QString NotAnsweringText();
