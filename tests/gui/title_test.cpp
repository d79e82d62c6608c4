// SPDX-License-Identifier: GPL-3.0-or-later
// The titles of Help and About stand out in bold, although the window font
// has no bold face.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "gui/dialogs/about_form.h"
#include "gui/dialogs/help_form.h"

namespace vorla::gui {
namespace {

// Pixels darker than mid-grey: the ink of a text.
int Ink(QWidget* w) {
  const QImage image = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
  }
  return n;
}

TEST(DialogTitles, DrawnInBold) {
  dialogs::TAboutForm about;
  dialogs::THelpForm help;
  about.FormActivate();
  help.FormActivate();
  for (QLabel* title : {about.findChild<QLabel*>(QStringLiteral("AboutLabel1")),
                        help.findChild<QLabel*>(QStringLiteral("HelpLabel1"))}) {
    ASSERT_NE(title, nullptr);
    QLabel plain;
    QFont regular = title->font();
    regular.setBold(false);
    plain.setFont(regular);
    plain.setText(title->text());
    plain.adjustSize();
    title->adjustSize();
    const int bold = Ink(title), normal = Ink(&plain);
    EXPECT_GT(bold, normal * 5 / 4)
        << title->objectName().toStdString() << ": " << bold << " dark pixels against " << normal;
  }
}

}  // namespace
}  // namespace vorla::gui
