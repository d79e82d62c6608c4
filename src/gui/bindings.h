// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt views of the control models. Each binding mirrors its model into a Qt
// widget (through the model's OnModelChanged) and feeds the user's actions
// back through the model's user operations, so the handlers run exactly as
// they do without a window.
//
// An exception that escapes a handler is caught where the user's action
// enters the model, shown in a standard message box, and the program goes on
// with the next event.

#include <QAction>
#include <QDateEdit>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTimeEdit>
#include <exception>
#include <string_view>
#include <utility>

#include "controls/canvas.h"
#include "controls/controls.h"
#include "gui/util.h"

namespace vorla::gui {

// ---- Texts -----------------------------------------------------------------------

// A caption for a QLabel: "&&" shows one "&" (QLabel would show both).
QString LabelCaption(std::string_view caption);

// ---- Font --------------------------------------------------------------------------

// The family the window was laid out for.
inline constexpr const char* kWindowFontFamily = "MS Sans Serif";
// The application object's property, a bool, in which LoadWindowFont notes
// whether the family is available.
inline constexpr const char* kWindowFontKnownProperty = "vorlaWindowFontKnown";
// Makes the window font available when the system has it as a file (Debian's
// fonts-wine); does nothing when it is already known or absent. Looks once per
// application object and notes the answer for WindowFont.
void LoadWindowFont();
// The window font at a pixel height; when the family is missing, the
// application's default family at that height.
QFont WindowFont(int pixelHeight, bool bold = false);

// ---- Exceptions --------------------------------------------------------------------

// The standard display of an exception: a message box with the application's
// title and the exception's text.
void ShowException(const std::exception* e);

// Runs f; an exception escaping it is shown and swallowed.
template <class F>
void Guarded(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    ShowException(&e);
  } catch (...) {
    ShowException(nullptr);
  }
}

// ---- Bindings ---------------------------------------------------------------------

// Label: caption, and with `geometry` also its left edge and width (the top
// and height stay as placed). Without geometry the label sizes itself to
// its caption.
void BindLabel(controls::Label& model, QLabel* view, bool geometry = false);

// Edit box: the view's text changes (user edits, and program sets that change
// the text) go to the model, which runs the change handler when the text
// differs; the model's text and read-only flag come back to the view.
void BindEditBox(controls::EditBox& model, QLineEdit* view);

// Menu item: triggering the action runs the model's click (nothing when
// disabled); check mark and enabled state come from the model. The action
// shows a check mark only when the model's item is checked.
void BindMenuItem(controls::MenuItem& model, QAction* view);

// Image: shows the canvas picture `image()` gives after every drawing.
template <class ImageSource>
void BindImage(controls::ImageControl& model, QLabel* view, ImageSource image);
void ShowImage(QLabel* view, const QImage& image);

template <class ImageSource>
void BindImage(controls::ImageControl& model, QLabel* view, ImageSource image) {
  model.OnModelChanged = [view, image] { ShowImage(view, image()); };
}

// ---- Pickers ------------------------------------------------------------------------

// The date picker: one field stepped with up/down arrows or keys, wrapping
// within its own range without touching the other fields; the step starts
// from the date shown. Tab leaves the picker (the window's Tab order), it
// does not walk its fields.
//
// Digits typed into the day, month or year field are collected by the picker
// itself and shown as they come; the field takes them when it is full (two
// digits, four for the year, or one that no further digit could follow) or
// when the user moves on. This works the same with every format of every
// locale (the widget set's own parser refuses a typed year while a weekday
// name stands beside it).
class QtDatePicker : public QDateEdit {
  Q_OBJECT
 public:
  explicit QtDatePicker(controls::DatePicker& model, QWidget* parent = nullptr);
  // The display format for a date format of a locale (by default the
  // system's), with four-digit years. The short format is numeric, as the
  // systems' short date formats are; a locale whose short format names the
  // month (the C locale's) gets the ISO 8601 order.
  static QString DisplayFormat(controls::DateFormat format,
                               const QLocale& locale = QLocale::system());

  void stepBy(int steps) override;

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FromModel();
  void UserChanged(QDate date);
  void TypeDigit(Section section, int digit);
  // Ends the typing of a field: the date with the typed value when it makes
  // a date, else the date as it was.
  void FinishTyping();
  controls::DatePicker& model_;
  QDate lastSeen_;
  Section typedSection_ = NoSection;
  int typedValue_ = 0;
  int typedDigits_ = 0;
};

// The time picker: hours, minutes and seconds, stepped like the date picker.
// The pickers' frame: narrower arrow buttons than the style's, so that a
// short date with its four-digit year fits the box of the default layout.
void UseCompactPickerStyle(QAbstractSpinBox* picker);

class QtTimePicker : public QTimeEdit {
  Q_OBJECT
 public:
  explicit QtTimePicker(controls::TimePicker& model, QWidget* parent = nullptr);

  void stepBy(int steps) override;

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  void FromModel();
  void UserChanged(QTime time);
  controls::TimePicker& model_;
  QTime lastSeen_;
};

}  // namespace vorla::gui
