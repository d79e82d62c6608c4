// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/about_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "gui/bindings.h"
#include "gui/dialogs/dialog_setup.h"

namespace vorla::gui::dialogs {

const char* const TAboutForm::kCopyright = "Copyright (C) 2026 the Vorla authors";
const char* const TAboutForm::kDistribution = "GNU GPL version 3 or later";
const char* const TAboutForm::kWebAddress = "Updates: www.vorla.example.org";

namespace {

QLabel* AboutLabel(QWidget* parent, const char* name, int left, int top, bool title = false) {
  QLabel* label = title ? new gui::BoldTitleLabel(parent) : new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  return label;
}

void SetText(QLabel* label, const char* text) {
  label->setText(gui::LabelCaption(text));
  label->adjustSize();
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : TFixedDialog(parent, QStringLiteral("AboutForm"), QStringLiteral("About Vorla Lat & Long"),
                   241, 221) {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("AboutPanel1"));
  // Lowered outside, raised inside: an etched frame.
  panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  panel->setGeometry(8, 8, 225, 169);

  QLabel* name = AboutLabel(panel, "AboutLabel1", 16, 20, true);
  name->setFont(gui::WindowFont(12, true));
  SetText(name, "Heliographic Latitude && Longitude");
  SetText(AboutLabel(panel, "AboutLabel2", 84, 44), "Version 1.2");
  copyright_ = AboutLabel(panel, "AboutLabel3", 16, 68);
  distribution_ = AboutLabel(panel, "AboutLabel4", 20, 96);
  distribution_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  web_ = AboutLabel(panel, "AboutLabel5", 24, 128);
  web_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  web_->setWordWrap(true);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("AboutButton"));
  ok->setGeometry(88, 188, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  gui::CentreOnScreen(this);
}

void TAboutForm::FormActivate() {
  SetText(copyright_, kCopyright);
  SetText(distribution_, kDistribution);
  // Wraps within the panel, right of its left edge as far as on the left.
  const int wrapWidth = 225 - 2 * web_->x();
  web_->setText(gui::LabelCaption(kWebAddress));
  web_->resize(wrapWidth, web_->heightForWidth(wrapWidth));
}

}  // namespace vorla::gui::dialogs
