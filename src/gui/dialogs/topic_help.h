// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help of one window other than the main one (the measuring window, the
// drawing dialog): a page of rich text in a resizable, scrolling dialog,
// opened with F1 or from the window's Help menu or button. The main
// window's own Help window is another, fixed page.

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace vorla::gui::dialogs {

class TTopicHelp : public QDialog {
  Q_OBJECT
 public:
  // `objectName` names the dialog for tests and screen readers; `html` is
  // the page (Qt's rich-text subset).
  TTopicHelp(QWidget* parent, const QString& objectName, const QString& title, const QString& html);

  QTextBrowser* Page() const { return page_; }

 private:
  QTextBrowser* page_;
};

// Opens a fresh modeless help dialog over `parent` (deleted when closed) and
// returns it.
TTopicHelp* ShowTopicHelp(QWidget* parent, const QString& objectName, const QString& title,
                          const QString& html);

}  // namespace vorla::gui::dialogs
