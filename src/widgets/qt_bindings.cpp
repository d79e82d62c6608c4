#include "widgets/qt_bindings.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalBlocker>
#include <algorithm>
#include <chrono>

namespace vorla::widgets {

namespace {

int Wrap(int value, int low, int high) {
  const int span = high - low + 1;
  return low + ((value - low) % span + span) % span;
}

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

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
  const QString sample = QStringLiteral("Heliographic Latitude & Longitude x(mm) 00:00:00 +9.8\u00B0");
  const qreal ratio = QFontMetricsF(design).horizontalAdvance(sample) /
                      QFontMetricsF(font).horizontalAdvance(sample);
  if (ratio < 1.0) font.setPixelSize(std::max(1, static_cast<int>(pixelHeight * ratio)));
  return font;
}

void ShowException(const std::exception* e) {
  const QString text = e != nullptr ? QString::fromLocal8Bit(e->what())
                                    : QStringLiteral("Unknown exception.");
  QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                        text);
}

// ---- Bindings ---------------------------------------------------------------------

void BindLabel(Label& model, QLabel* view, bool geometry) {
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

void BindEditBox(EditBox& model, QLineEdit* view) {
  view->setText(ToQString(model.Text()));
  view->setReadOnly(model.ReadOnly());
  QObject::connect(view, &QLineEdit::textChanged, view, [&model](const QString& text) {
    Guarded([&] { model.SetText(text.toStdString()); });
  });
  model.OnModelChanged = [&model, view] {
    const QString text = ToQString(model.Text());
    // Runs textChanged, which finds the model's text unchanged.
    if (view->text() != text) view->setText(text);
    view->setReadOnly(model.ReadOnly());
  };
}

void BindMenuItem(MenuItem& model, QAction* view) {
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

QString QtDatePicker::DisplayFormat(DateFormat format) {
  QString f = QLocale::system().dateFormat(format == DateFormat::Long ? QLocale::LongFormat
                                                                      : QLocale::ShortFormat);
  // A two-digit year would read a typed 99 as 1999 or 2099 by a rule of the
  // parser's own; the observer always sees and types the whole year.
  if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return f;
}

QtDatePicker::QtDatePicker(DatePicker& model, QWidget* parent)
    : QDateEdit(parent), model_(model) {
  setCalendarPopup(false);
  setWrapping(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setDateRange(QDate(kPickerMinYear, 1, 1), QDate(kPickerMaxYear, 12, 31));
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
  const Section section = currentSection();
  const QDate shown = date();
  int y = shown.year(), m = shown.month(), d = shown.day();
  switch (section) {
    case DaySection:  // also the weekday name, which steps the day it names
      d = Wrap(d + steps, 1, shown.daysInMonth());
      break;
    case MonthSection:
      m = Wrap(m + steps, 1, 12);
      d = std::min(d, QDate(y, m, 1).daysInMonth());
      break;
    case YearSection:
      y = Wrap(y + steps, kPickerMinYear, kPickerMaxYear);
      d = std::min(d, QDate(y, m, 1).daysInMonth());
      break;
    default:
      return;
  }
  setDate(QDate(y, m, d));
  setSelectedSection(section);
}

bool QtDatePicker::focusNextPrevChild(bool next) {
  // Skip QDateTimeEdit's walk through its fields.
  return QWidget::focusNextPrevChild(next);
}

// ---- Time picker ----------------------------------------------------------------------

QtTimePicker::QtTimePicker(TimePicker& model, QWidget* parent)
    : QTimeEdit(parent), model_(model) {
  setWrapping(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setDisplayFormat(QStringLiteral("HH:mm:ss"));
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
  const QTime shown = time();
  int h = shown.hour(), m = shown.minute(), s = shown.second();
  switch (section) {
    case HourSection:
      h = Wrap(h + steps, 0, 23);
      break;
    case MinuteSection:
      m = Wrap(m + steps, 0, 59);
      break;
    case SecondSection:
      s = Wrap(s + steps, 0, 59);
      break;
    default:
      return;
  }
  setTime(QTime(h, m, s));
  setSelectedSection(section);
}

bool QtTimePicker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

}  // namespace vorla::widgets
