// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What assistive technology (a screen reader over AT-SPI) learns about the
// window's controls: names, descriptions, and the texts of the value labels.
//
// A plain QLabel is announced by its text as its name. A value label instead
// keeps a fixed name ("B0", "Latitude") and offers its shown value as text,
// so a screen reader says what the value is and then the value; every change
// of the value is reported as a text change.

#include <QString>

class QLabel;
class QWidget;

namespace vorla::gui {

// Lets value labels offer their text; call once before the first value
// label is made (more calls change nothing).
void InstallAccessibleFactory();

// Sets a control's accessible name and description.
void SetAccessibleText(QWidget* widget, const QString& name, const QString& description);

// Makes `label` a value label with the given name and description.
void MakeValueLabel(QLabel* label, const QString& name, const QString& description);

// Reports that a value label's text changed from `oldText` to its current
// text (nothing when it is the same).
void ReportValueChange(QLabel* label, const QString& oldText);

}  // namespace vorla::gui
