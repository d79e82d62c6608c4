// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

namespace vorla::gui {

namespace {

// Marks the labels the factory below serves.
constexpr const char* kValueLabelProperty = "vorlaValueLabel";

// A read-only text: the label's caption with a fixed name. No caret and no
// selection.
class AccessibleValueLabel : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleValueLabel(QLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Label()->text();
    return QAccessibleWidget::text(t);
  }

  // ---- Text ----
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString all = Label()->text();
    if (endOffset < 0 || endOffset > all.size()) endOffset = all.size();
    if (startOffset < 0) startOffset = 0;
    if (startOffset >= endOffset) return {};
    return all.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Label()->text().size()); }
  QRect characterRect(int offset) const override {
    const QString all = Label()->text();
    if (offset < 0 || offset >= all.size()) return {};
    const QFontMetrics metrics(Label()->font());
    const QRect area = Label()->contentsRect();
    const int left = area.left() + metrics.horizontalAdvance(all.left(offset));
    const QRect local(left, area.top(), metrics.horizontalAdvance(all.at(offset)),
                      metrics.height());
    return QRect(Label()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QString all = Label()->text();
    for (int i = 0; i < all.size(); ++i) {
      if (characterRect(i).contains(point)) return i;
    }
    return -1;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = offset;
    *endOffset = offset;
    return {};
  }

 private:
  QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (object == nullptr || !object->property(kValueLabelProperty).toBool()) return nullptr;
  auto* label = qobject_cast<QLabel*>(object);
  return label != nullptr ? new AccessibleValueLabel(label) : nullptr;
}

}  // namespace

void InstallAccessibleFactory() { QAccessible::installFactory(Factory); }

void SetAccessibleText(QWidget* widget, const QString& name, const QString& description) {
  widget->setAccessibleName(name);
  widget->setAccessibleDescription(description);
}

void MakeValueLabel(QLabel* label, const QString& name, const QString& description) {
  label->setProperty(kValueLabelProperty, true);
  SetAccessibleText(label, name, description);
}

void ReportValueChange(QLabel* label, const QString& oldText) {
  const QString text = label->text();
  if (text == oldText || !QAccessible::isActive()) return;
  QAccessibleTextUpdateEvent event(label, 0, oldText, text);
  QAccessible::updateAccessibility(&event);
}

}  // namespace vorla::gui
