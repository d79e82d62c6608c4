// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/application.h"

#include <qdrawutil.h>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTransform>

#include <algorithm>
#include <exception>

#include "gui/bindings.h"
#include "gui/main_window.h"

namespace vorla::gui {

namespace {

// The style the application chose, except for two pictures that it reads
// from image files: the arrows of a tool or menu bar's extension button
// (shown when the items do not fit), drawn here, and Fusion's group box
// frame, read here as a PNG by name. Reading an image file the general way
// makes Qt load every image-format plugin installed (TIFF, WebP, SVG ...
// and their libraries) to ask whether it knows the file: a fifth of the
// program's start-up, before the first paint. The plugins now load when
// the first image is opened.
class ProgramStyle : public QProxyStyle {
 public:
  // Over the style the application chose (the platform's, -style or
  // QT_STYLE_OVERRIDE).
  explicit ProgramStyle(const QString& base)
      : QProxyStyle(base),
        fusion_(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {}

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (icon == SP_ToolBarHorizontalExtensionButton) return ExtensionArrows(false);
    if (icon == SP_ToolBarVerticalExtensionButton) return ExtensionArrows(true);
    return QProxyStyle::standardIcon(icon, option, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameGroupBox && fusion_ &&
        DrawFusionGroupBoxFrame(option, painter, widget)) {
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  // Two small chevrons pointing right (downwards when `vertical`), 16 x 16
  // pixels as the style's own.
  static QIcon ExtensionArrows(bool vertical) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    if (vertical) painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));  // x and y swapped
    for (const qreal left : {4.0, 8.5}) {
      painter.drawPolyline(QPolygonF({{left, 4.5}, {left + 3.5, 8}, {left, 11.5}}));
    }
    painter.end();
    return QIcon(pixmap);
  }

  // Fusion's group box frame as Fusion draws it: its picture stretched
  // over the box below the title, 6-pixel borders kept. False when the
  // picture cannot be read (Fusion then draws it).
  bool DrawFusionGroupBoxFrame(const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (groupBoxFrame_.isNull()) {
      // Read as PNG with no guessing of the format, which is what would
      // ask the plugins.
      QImageReader reader(
          QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "png");
      reader.setAutoDetectImageFormat(false);
      groupBoxFrame_ = QPixmap::fromImage(reader.read());
      if (groupBoxFrame_.isNull()) return false;
    }
    constexpr int kTopMargin = 3;  // Fusion's space above the frame
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const int top = box != nullptr && !box->isCheckable() && box->title().isEmpty()
                        ? kTopMargin
                        : std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                                   option->fontMetrics.height()) +
                              kTopMargin;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6),
                      groupBoxFrame_);
    return true;
  }

  bool fusion_;
  mutable QPixmap groupBoxFrame_;
};

}  // namespace

VorlaApplication::VorlaApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The title the task bar shows for the program; message boxes use it too.
  setApplicationName(QString::fromUtf8(kApplicationTitle));
  setStyle(new ProgramStyle(style()->name()));  // the application takes it over
}

bool VorlaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    gui::ShowException(&e);
  } catch (...) {
    gui::ShowException(nullptr);
  }
  return false;
}

}  // namespace vorla::gui
