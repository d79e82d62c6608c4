// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bindings.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <algorithm>
#include <chrono>

namespace vorla::gui {

namespace {

QDate ToQDate(std::chrono::year_month_day d) {
  return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
               static_cast<int>(static_cast<unsigned>(d.day())));
}

std::chrono::year_month_day ToYmd(QDate d) {
  return std::chrono::year(d.year()) / std::chrono::month(static_cast<unsigned>(d.month())) /
         std::chrono::day(static_cast<unsigned>(d.day()));
}

// Shows a check mark only on a checked item: an unchecked item is not
// checkable, so no empty check box is drawn beside it.
void ShowChecked(QAction* action, bool checked) {
  const QSignalBlocker block(action);
  if (checked) {
    action->setCheckable(true);
    action->setChecked(true);
  } else {
    action->setChecked(false);
    action->setCheckable(false);
  }
}

// A left edge and a width from the layout, as far as a screen can hold them.
// The stored layout takes any int32 (from the settings file); Qt works out
// a widget's right edge as left + width - 1 in int, which such values would
// overflow. Clamped to Qt's largest widget size either way, the values that
// reach Qt stay far inside the int range; the models keep theirs.
int ScreenLeft(int left) { return std::clamp(left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }
int ScreenWidth(int width) { return std::clamp(width, 0, QWIDGETSIZE_MAX); }

// Where Debian's fonts-wine installs the window font.
constexpr const char* kWindowFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

}  // namespace

QString LabelCaption(std::string_view caption) {
  QString text = ToQString(caption);
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

void LoadWindowFont() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app->property(kWindowFontKnownProperty).isValid()) return;
  const QString family = QLatin1String(kWindowFontFamily);
  bool known = QFontDatabase::families().contains(family);
  if (!known && QFile::exists(QLatin1String(kWindowFontFile))) {
    const int id = QFontDatabase::addApplicationFont(QLatin1String(kWindowFontFile));
    known = id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family);
  }
  app->setProperty(kWindowFontKnownProperty, known);
}

QFont WindowFont(int pixelHeight, bool bold) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  const QString family = QLatin1String(kWindowFontFamily);
  // The answer LoadWindowFont noted; asking Qt for its whole family list on
  // each of the window's thirty-odd fonts would cost more than the fonts.
  const QVariant noted = QCoreApplication::instance()->property(kWindowFontKnownProperty);
  const bool known = noted.isValid() ? noted.toBool() : QFontDatabase::families().contains(family);
  if (!known) return font;
  QFont design = font;
  design.setFamilies({family});
  // The family may come only as bitmaps of a few pixel heights; on a screen
  // of more than one device pixel per pixel those would be drawn at their
  // own small size with stretched spacing. A scalable face takes over there,
  // made as small as needed for texts to take the widths they were laid out
  // for.
  if (qApp->devicePixelRatio() <= 1.0 || QFontDatabase::isSmoothlyScalable(family)) return design;
  const QString sample =
      QStringLiteral("Heliographic Latitude & Longitude x(mm) 00:00:00 +9.8\u00B0");
  const qreal ratio = QFontMetricsF(design).horizontalAdvance(sample) /
                      QFontMetricsF(font).horizontalAdvance(sample);
  if (ratio < 1.0) font.setPixelSize(std::max(1, static_cast<int>(pixelHeight * ratio)));
  return font;
}

void ShowException(const std::exception* e) {
  const QString text =
      e != nullptr ? QString::fromLocal8Bit(e->what()) : QStringLiteral("Unknown exception.");
  QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(), text);
}

// ---- Bindings ---------------------------------------------------------------------

void BindLabel(controls::Label& model, QLabel* view, bool geometry) {
  auto show = [&model, view, geometry] {
    view->setText(LabelCaption(model.Caption()));
    if (geometry) {
      view->setGeometry(ScreenLeft(model.Left()), view->y(), ScreenWidth(model.Width()),
                        view->height());
    } else {
      view->adjustSize();
    }
  };
  view->setTextFormat(Qt::PlainText);
  show();
  model.OnModelChanged = show;
}

namespace {

// The colour of a box whose text is not the value in use.
const QColor kNotedBoxColour(255, 228, 160);
constexpr const char* kPlainDescriptionProperty = "vorlaPlainDescription";

// Shows an edit box's note: a tinted box, the note as its tool tip and after
// its accessible description; without a note, the plain box.
void ShowNote(QLineEdit* view, const std::string& note) {
  QVariant plain = view->property(kPlainDescriptionProperty);
  if (!plain.isValid()) {
    plain = view->accessibleDescription();
    view->setProperty(kPlainDescriptionProperty, plain);
  }
  QPalette palette = view->palette();
  if (note.empty()) {
    palette.setColor(QPalette::Base, QApplication::palette(view).color(QPalette::Base));
    view->setToolTip(QString());
    view->setAccessibleDescription(plain.toString());
  } else {
    palette.setColor(QPalette::Base, kNotedBoxColour);
    view->setToolTip(ToQString(note));
    const QString description = plain.toString();
    view->setAccessibleDescription(description.isEmpty()
                                       ? ToQString(note)
                                       : description + QStringLiteral(" (") + ToQString(note) +
                                             QStringLiteral(")"));
  }
  view->setPalette(palette);
}

// Keeps the start of a box's text in view while the box has no focus (a
// line edit scrolls to its cursor, which setText puts at the end).
class ShowStartWithoutFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) static_cast<QLineEdit*>(watched)->setCursorPosition(0);
    return false;
  }
};

}  // namespace

void BindEditBox(controls::EditBox& model, QLineEdit* view) {
  view->setText(ToQString(model.Text()));
  view->setCursorPosition(0);
  view->setReadOnly(model.ReadOnly());
  view->installEventFilter(new ShowStartWithoutFocus(view));
  QObject::connect(view, &QLineEdit::textChanged, view, [&model](const QString& text) {
    Guarded([&] { model.SetText(text.toStdString()); });
  });
  model.OnModelChanged = [&model, view] {
    const QString text = ToQString(model.Text());
    // Runs textChanged, which finds the model's text unchanged.
    if (view->text() != text) {
      view->setText(text);
      if (!view->hasFocus()) view->setCursorPosition(0);
    }
    view->setReadOnly(model.ReadOnly());
    if (view->toolTip() != ToQString(model.Note())) ShowNote(view, model.Note());
  };
}

void BindMenuItem(controls::MenuItem& model, QAction* view) {
  view->setEnabled(model.Enabled());
  ShowChecked(view, model.Checked());
  QObject::connect(view, &QAction::triggered, view, [&model, view] {
    Guarded([&] { model.Click(); });
    // A checkable action toggles itself; the model alone decides.
    ShowChecked(view, model.Checked());
  });
  model.OnModelChanged = [&model, view] {
    view->setEnabled(model.Enabled());
    ShowChecked(view, model.Checked());
  };
}

void ShowImage(QLabel* view, const QImage& image) { view->setPixmap(QPixmap::fromImage(image)); }

// ---- Date picker ---------------------------------------------------------------------

QString QtDatePicker::DisplayFormat(controls::DateFormat format, const QLocale& locale) {
  QString f = locale.dateFormat(format == controls::DateFormat::Long ? QLocale::LongFormat
                                                                     : QLocale::ShortFormat);
  if (format == controls::DateFormat::Short && f.contains(QLatin1String("MMM"))) {
    f = QStringLiteral("yyyy-MM-dd");
  }
  // A two-digit year would read a typed 99 as 1999 or 2099 by a rule of the
  // parser's own; the observer always sees and types the whole year.
  if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return f;
}

namespace {

// The name of the application's style, or of the style under it when the
// program put one over it.
QString ApplicationStyleName() {
  const QStyle* style = QApplication::style();
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
  return style->name();
}

// The style's spin box with arrow buttons 10 pixels wide and a frame of two.
class CompactPickerStyle : public QProxyStyle {
 public:
  CompactPickerStyle() : QProxyStyle(QStyleFactory::create(ApplicationStyleName())) {}
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    if (control != CC_SpinBox) return QProxyStyle::subControlRect(control, option, sub, widget);
    constexpr int kButtonWidth = 10;
    const QRect r = option->rect;
    const int half = r.height() / 2;
    switch (sub) {
      case SC_SpinBoxUp:
        return QRect(r.right() - kButtonWidth, r.top() + 1, kButtonWidth, half - 1);
      case SC_SpinBoxDown:
        return QRect(r.right() - kButtonWidth, r.top() + half, kButtonWidth, r.height() - half - 1);
      case SC_SpinBoxEditField:
        return QRect(r.left() + 2, r.top() + 2, r.width() - kButtonWidth - 3, r.height() - 4);
      default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
  }
};

}  // namespace

void UseCompactPickerStyle(QAbstractSpinBox* picker) {
  auto* style = new CompactPickerStyle;
  style->setParent(picker);
  picker->setStyle(style);
}

QtDatePicker::QtDatePicker(controls::DatePicker& model, QWidget* parent)
    : QDateEdit(parent), model_(model) {
  setCalendarPopup(false);
  setWrapping(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setDateRange(QDate(controls::kPickerMinYear, 1, 1), QDate(controls::kPickerMaxYear, 12, 31));
  UseCompactPickerStyle(this);
  FromModel();
  connect(this, &QDateEdit::dateChanged, this, &QtDatePicker::UserChanged);
  model_.OnModelChanged = [this] { FromModel(); };
}

void QtDatePicker::FromModel() {
  const QSignalBlocker block(this);
  const QString format = DisplayFormat(model_.Format());
  if (displayFormat() != format) setDisplayFormat(format);
  const QDate d = ToQDate(model_.Date());
  if (date() != d) setDate(d);
  lastSeen_ = d;
  const int left = ScreenLeft(model_.Left());
  const int shownWidth = ScreenWidth(model_.Width());
  if (x() != left || width() != shownWidth) setGeometry(left, y(), shownWidth, height());
}

void QtDatePicker::UserChanged(QDate date) {
  if (!date.isValid() || date == lastSeen_) return;
  lastSeen_ = date;
  Guarded([&] { model_.UserSetDate(ToYmd(date)); });
  FromModel();  // the model may have refused the date or carried it
}

void QtDatePicker::stepBy(int steps) {
  FinishTyping();
  const Section section = currentSection();
  controls::DateField field =
      controls::DateField::Day;  // also the weekday name, which steps the day it names
  if (section == MonthSection) {
    field = controls::DateField::Month;
  } else if (section == YearSection) {
    field = controls::DateField::Year;
  } else if (section != DaySection) {
    return;
  }
  // The model steps from the date shown, which is its own.
  Guarded([&] { model_.StepField(field, steps); });
  FromModel();
  setSelectedSection(section);
}

bool QtDatePicker::focusNextPrevChild(bool next) {
  // Skip QDateTimeEdit's walk through its fields.
  FinishTyping();
  return QWidget::focusNextPrevChild(next);
}

void QtDatePicker::keyPressEvent(QKeyEvent* event) {
  const Section section = currentSection();
  const QString text = event->text();
  const bool field = section == DaySection || section == MonthSection || section == YearSection;
  if (field && text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    TypeDigit(section, text[0].unicode() - u'0');
    event->accept();
    return;
  }
  FinishTyping();
  QDateEdit::keyPressEvent(event);
}

void QtDatePicker::focusOutEvent(QFocusEvent* event) {
  FinishTyping();
  QDateEdit::focusOutEvent(event);
}

void QtDatePicker::mousePressEvent(QMouseEvent* event) {
  FinishTyping();
  QDateEdit::mousePressEvent(event);
}

void QtDatePicker::TypeDigit(Section section, int digit) {
  if (section != typedSection_) {
    FinishTyping();
    typedSection_ = section;
  }
  typedValue_ = typedValue_ * 10 + digit;
  ++typedDigits_;
  const bool full = section == YearSection
                        ? typedDigits_ == 4
                        : typedDigits_ == 2 || typedValue_ * 10 > (section == DaySection ? 31 : 12);
  if (full) {
    FinishTyping();
    return;
  }
  // Show the digits so far in place of the field: the date's own text, the
  // field found by selecting it, its text replaced.
  QLineEdit* edit = lineEdit();
  {
    const QSignalBlocker block(edit);
    edit->setText(textFromDateTime(QDateTime(date(), QTime(0, 0))));
  }
  setSelectedSection(section);
  const int start = edit->selectionStart();
  const int length = static_cast<int>(edit->selectedText().size());
  if (start < 0) return;
  QString shown = edit->text();
  const QString typed = QString::number(typedValue_).rightJustified(typedDigits_, u'0');
  shown.replace(start, length, typed);
  const QSignalBlocker block(edit);
  edit->setText(shown);
  edit->setSelection(start, static_cast<int>(typed.size()));
}

void QtDatePicker::FinishTyping() {
  if (typedSection_ == NoSection) return;
  const Section section = typedSection_;
  const int value = typedValue_;
  typedSection_ = NoSection;
  typedValue_ = 0;
  typedDigits_ = 0;
  const QDate shown = date();
  int y = shown.year(), m = shown.month(), d = shown.day();
  bool ok = false;
  switch (section) {
    case DaySection:
      ok = value >= 1 && value <= shown.daysInMonth();
      d = value;
      break;
    case MonthSection:
      ok = value >= 1 && value <= 12;
      if (ok) d = std::min(d, QDate(y, value, 1).daysInMonth());
      m = value;
      break;
    case YearSection:
      ok = value >= controls::kPickerMinYear && value <= controls::kPickerMaxYear;
      if (ok) d = std::min(d, QDate(value, m, 1).daysInMonth());
      y = value;
      break;
    default:
      break;
  }
  {
    // The date's own text back in the box before anything reads it.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(textFromDateTime(QDateTime(shown, QTime(0, 0))));
  }
  if (ok) setDate(QDate(y, m, d));
  if (hasFocus()) setSelectedSection(section);
}

// ---- Time picker ----------------------------------------------------------------------

QtTimePicker::QtTimePicker(controls::TimePicker& model, QWidget* parent)
    : QTimeEdit(parent), model_(model) {
  setWrapping(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setDisplayFormat(QStringLiteral("HH:mm:ss"));
  UseCompactPickerStyle(this);
  FromModel();
  connect(this, &QTimeEdit::timeChanged, this, &QtTimePicker::UserChanged);
  model_.OnModelChanged = [this] { FromModel(); };
}

void QtTimePicker::FromModel() {
  const QSignalBlocker block(this);
  const QTime t(model_.Hour(), model_.Minute(), model_.Second());
  if (time() != t) setTime(t);
  lastSeen_ = t;
  const int left = ScreenLeft(model_.Left());
  const int shownWidth = ScreenWidth(model_.Width());
  if (x() != left || width() != shownWidth) setGeometry(left, y(), shownWidth, height());
}

void QtTimePicker::UserChanged(QTime time) {
  if (!time.isValid()) return;
  const QTime t(time.hour(), time.minute(), time.second());  // milliseconds dropped
  if (t == lastSeen_) return;
  lastSeen_ = t;
  Guarded([&] { model_.UserSetTime(t.hour(), t.minute(), t.second()); });
  FromModel();
}

void QtTimePicker::stepBy(int steps) {
  const Section section = currentSection();
  controls::TimeField field = controls::TimeField::Hour;
  if (section == MinuteSection) {
    field = controls::TimeField::Minute;
  } else if (section == SecondSection) {
    field = controls::TimeField::Second;
  } else if (section != HourSection) {
    return;
  }
  Guarded([&] { model_.StepField(field, steps); });
  FromModel();
  setSelectedSection(section);
}

bool QtTimePicker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

}  // namespace vorla::gui
