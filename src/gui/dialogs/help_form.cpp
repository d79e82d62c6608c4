// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/help_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <array>

#include "gui/bindings.h"
#include "gui/dialogs/dialog_setup.h"

namespace vorla::gui::dialogs {

namespace {

constexpr int kClientWidth = 429;
constexpr int kClientHeight = 359;
constexpr int kWrapWidth = 400;

struct HelpLine {
  const char* Name;
  int Top;
  const char* Text;
};

// The page, in the order the labels are filled.
constexpr std::array<HelpLine, 8> kLines{{
    {"HelpLabel2", 37,
     "This program calculates the latitude and longitude of sunspots. Use the following "
     "steps:"},
    {"HelpLabel3", 68,
     "1. Select the correct disk orientation using flip/mirror menu items (via the Disk "
     "Orientation menu)."},
    {"HelpLabel4", 100,
     "2. Select the correct disk diameter (via the Disk Diameter menu). A set of 6 pre-defined "
     "sizes can be found together with metric and imperial user defined entries. For the user "
     "defined entries, use the Disk Diam edit box."},
    {"HelpLabel3b", 146,
     "3. Adjust the width of the date and time boxes to suit your windows date and time "
     "formats (via the Date && Time Display menu)"},
    {"HelpLabel5", 180,
     "4. Select the date.  To change from today's date, click on the day, month or year and "
     "then use the up/down buttons.  The day can also be changed by entering the required "
     "number."},
    {"HelpLabel6", 228,
     "5. Select the time.  Click on the hours, minutes or seconds and then use the up/down "
     "buttons or enter in the required number."},
    {"HelpLabel7", 264,
     "6. Enter the sunspot x and y coordinates in the edit boxes (in mm). Press tab to move "
     "between the x and y boxes and shift tab to move between the y and x boxes. The origin "
     "(0,0) is the centre of the solar disk; x is positive towards the right and y is "
     "positive towards the top. The sunspot latitude and longitude are given to the nearest "
     "degree."},
    {"HelpLabel8", 336,
     "As the date && time box positions, disk orientation and disk diameter settings are "
     "saved, it is not necessary to change these for subsequent program runs. Successive tabs "
     "move between the Date, Time, x and y boxes."},
}};

constexpr const char* kTitle = "Heliographic Latitude && Longitude";

}  // namespace

THelpForm::THelpForm(QWidget* parent)
    : TFixedDialog(parent, QStringLiteral("HelpForm"), QStringLiteral("Help"), kClientWidth,
                   kClientHeight) {
  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
  scrollBox_->setGeometry(0, 0, kClientWidth, 357);
  scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollBox_->setWidgetResizable(false);

  page_ = new QWidget;
  page_->setObjectName(QStringLiteral("HelpPage"));
  title_ = new gui::BoldTitleLabel(page_);
  title_->setObjectName(QStringLiteral("HelpLabel1"));
  title_->setTextFormat(Qt::PlainText);
  title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  title_->setFont(gui::WindowFont(10, true));
  title_->move(116, 4);
  for (const HelpLine& line : kLines) {
    auto* label = new QLabel(page_);
    label->setObjectName(QLatin1String(line.Name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->move(8, line.Top);
  }
  scrollBox_->setWidget(page_);

  gui::CentreOnScreen(this);
}

void THelpForm::FormActivate() {
  title_->setText(gui::LabelCaption(kTitle));
  title_->adjustSize();
  int bottom = title_->geometry().bottom() + 1;
  for (const HelpLine& line : kLines) {
    auto* label = page_->findChild<QLabel*>(QLatin1String(line.Name));
    label->setText(gui::LabelCaption(line.Text));
    label->resize(kWrapWidth, label->heightForWidth(kWrapWidth));
    bottom = std::max(bottom, label->geometry().bottom() + 1);
  }
  // The page reaches down to its lowest label; the scroll box scrolls when
  // that lies below its bottom edge.
  page_->resize(scrollBox_->viewport()->width(), bottom);
}

}  // namespace vorla::gui::dialogs
