// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/topic_help.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vorla::gui::dialogs {

TTopicHelp::TTopicHelp(QWidget* parent, const QString& objectName, const QString& title,
                       const QString& html)
    : QDialog(parent), page_(new QTextBrowser(this)) {
  setObjectName(objectName);
  setWindowTitle(title);
  page_->setObjectName(QStringLiteral("HelpPage"));
  page_->setOpenLinks(false);
  page_->setHtml(html);
  page_->setAccessibleName(title);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("CloseButton"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(page_, 1);
  layout->addWidget(buttons);
  // About 70 characters wide and 30 lines high in the dialog's font.
  const QFontMetrics m(font());
  resize(m.horizontalAdvance(QLatin1Char('n')) * 70, m.lineSpacing() * 30);
}

TTopicHelp* ShowTopicHelp(QWidget* parent, const QString& objectName, const QString& title,
                          const QString& html) {
  auto* help = new TTopicHelp(parent, objectName, title, html);
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->show();
  return help;
}

}  // namespace vorla::gui::dialogs
