// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/util.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace vorla::gui {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void CentreOnScreen(QWidget* window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window->move(screen->availableGeometry().center() -
                 QPoint(window->width() / 2, window->height() / 2));
  }
}

BoldTitleLabel::BoldTitleLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

bool BoldTitleLabel::Emboldened() const {
  // Qt reports the weight asked for; what counts is whether the family has
  // a bold face, or is scalable so that one can be made from its outlines.
  const QString family = QFontInfo(font()).family();
  if (QFontDatabase::isSmoothlyScalable(family)) return false;
  const QStringList styles = QFontDatabase::styles(family);
  return std::none_of(styles.begin(), styles.end(), [&family](const QString& style) {
    return QFontDatabase::bold(family, style);
  });
}

QSize BoldTitleLabel::sizeHint() const {
  const QSize size = QLabel::sizeHint();
  return Emboldened() ? QSize(size.width() + 1, size.height()) : size;
}

void BoldTitleLabel::paintEvent(QPaintEvent* event) {
  if (!Emboldened()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(0, 0, -1, 0);
  const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
  for (const int dx : {0, 1}) {
    style()->drawItemText(&painter, area.translated(dx, 0), flags, palette(), isEnabled(), text(),
                          foregroundRole());
  }
}

}  // namespace vorla::gui
