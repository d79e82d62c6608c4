// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/measure/log_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/measure/table_keys.h"
#include "measure/window_settings.h"

namespace vorla::gui::measure {

namespace {

// The seeing scale of the log (obslog::ObservationRecord::Seeing).
constexpr int kBestSeeing = 1, kWorstSeeing = 5;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TSaveToLogDialog::TSaveToLogDialog(const obslog::ObserverDetails& offered,
                                   const std::vector<obslog::GroupRecord>& groups, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("SaveToLogDialog"));
  setWindowTitle(tr("Save to Log"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  observer_ = new QLineEdit(ToQString(offered.Observer));
  observer_->setObjectName(QStringLiteral("LogObserver"));
  observer_->setAccessibleName(tr("Observer"));
  instrument_ = new QLineEdit(ToQString(offered.Instrument));
  instrument_->setObjectName(QStringLiteral("LogInstrument"));
  instrument_->setAccessibleName(tr("Instrument"));
  seeing_ = new QComboBox;
  seeing_->setObjectName(QStringLiteral("LogSeeing"));
  seeing_->setAccessibleName(tr("Seeing"));
  seeing_->addItem(tr("not given"));
  const QString words[] = {tr("excellent"), tr("good"), tr("fair"), tr("poor"), tr("very poor")};
  for (int s = kBestSeeing; s <= kWorstSeeing; ++s) {
    seeing_->addItem(QStringLiteral("%1 %2").arg(s).arg(words[s - kBestSeeing]), s);
  }
  seeing_->setCurrentIndex(offered.Seeing ? *offered.Seeing - kBestSeeing + 1 : 0);
  k_ = new QDoubleSpinBox;
  k_->setObjectName(QStringLiteral("LogK"));
  k_->setAccessibleName(tr("k"));
  k_->setRange(0.01, vorla::measure::kMaxK);
  k_->setDecimals(2);
  k_->setSingleStep(0.05);
  k_->setValue(offered.K);
  k_->setToolTip(tr("The observer's factor k of R = k (10 g + f)"));
  form->addRow(tr("&Observer:"), observer_);
  form->addRow(tr("&Instrument:"), instrument_);
  form->addRow(tr("&Seeing:"), seeing_);
  form->addRow(tr("&k:"), k_);
  layout->addLayout(form);

  auto* label = new QLabel(tr("&Groups (type a label; a NOAA number names the region):"));
  layout->addWidget(label);
  groups_ = new QTableWidget(static_cast<int>(groups.size()), 4);
  groups_->setObjectName(QStringLiteral("LogGroups"));
  groups_->setAccessibleName(tr("Groups and their labels"));
  groups_->setHorizontalHeaderLabels({tr("Group"), tr("NOAA"), tr("Class"), tr("Label")});
  groups_->verticalHeader()->setVisible(false);
  groups_->setTabKeyNavigation(false);
  groups_->installEventFilter(new TTableKeys(groups_));
  groups_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  label->setBuddy(groups_);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const obslog::GroupRecord& g = groups[i];
    const auto row = static_cast<int>(i);
    const QString texts[] = {
        QString::number(g.Number), g.Noaa ? QString::number(*g.Noaa) : QString(),
        ToQString(g.Class),
        i < offered.GroupLabels.size() ? ToQString(offered.GroupLabels[i]) : ToQString(g.Label)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      if (c != kLogGroupLabel) item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      groups_->setItem(row, c, item);
    }
  }
  groups_->resizeColumnsToContents();
  groups_->horizontalHeader()->setStretchLastSection(true);
  if (!groups.empty()) groups_->setCurrentCell(0, kLogGroupLabel);
  layout->addWidget(groups_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  buttons->setObjectName(QStringLiteral("LogButtons"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(420, 360);
}

obslog::ObserverDetails TSaveToLogDialog::Details() const {
  obslog::ObserverDetails d;
  d.Observer = observer_->text().trimmed().toStdString();
  d.Instrument = instrument_->text().trimmed().toStdString();
  if (seeing_->currentIndex() > 0) d.Seeing = seeing_->currentData().toInt();
  d.K = k_->value();
  for (int row = 0; row < groups_->rowCount(); ++row) {
    const QTableWidgetItem* item = groups_->item(row, kLogGroupLabel);
    d.GroupLabels.push_back(item ? item->text().trimmed().toStdString() : std::string());
  }
  return d;
}

}  // namespace vorla::gui::measure
