// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/measure/measure_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>

#include "calc/display_text.h"
#include "ephemeris/calendar.h"
#include "frame/image_frame.h"
#include "gui/dialogs/topic_help.h"
#include "gui/measure/find_spots.h"
#include "gui/measure/image_canvas.h"
#include "gui/measure/instant_edit.h"
#include "gui/measure/table_keys.h"
#include "imaging/pixel_to_sun.h"
#include "imaging_qt/image_file.h"
#include "measure/list_file.h"
#include "measure/window_settings.h"

namespace vorla::measure {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A number with `decimals` places, the same under every locale.
QString Fixed(double v, int decimals) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
  return QString::fromLatin1(text, static_cast<qsizetype>(r.ptr - text));
}

QString Signed(double v, int decimals) { return (v >= 0 ? QStringLiteral("+") : QString()) + Fixed(v, decimals); }

// Decimal places shown in the table and status bar.
constexpr int kPixelDecimals = 1;
constexpr int kAngleDecimals = 1;
constexpr int kMuDecimals = 3;
const QString kDeg = QString::fromUtf8(kDegree);
// Share of the screen's free area the window opens at, and the panel's
// width beside the image (pixels).
constexpr double kScreenShare = 0.92;
constexpr int kPanelWidth = 460;
// The smallest level of the display pyramid is kept at least this wide.
constexpr std::int32_t kSmallestDisplayLevel = 256;

QDateTime UtcDateTime(QDate date, QTime time) {
  QDateTime t(date, time);
  t.setTimeSpec(Qt::UTC);
  return t;
}

void Accessible(QWidget* w, const QString& name, const QString& description) {
  w->setAccessibleName(name);
  w->setAccessibleDescription(description);
  w->setToolTip(description);
}

QPushButton* Button(const QString& text, const QString& name, const QString& description) {
  auto* b = new QPushButton(text);
  Accessible(b, name, description);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TMeasureWindow::TMeasureWindow(OpenedImage image, const InstantDefaults& defaults, QWidget* parent)
    : QMainWindow(parent),
      image_(std::move(image)),
      defaults_(defaults),
      path_(Q(image_.Path)),
      years_(defaults.Directory) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("MeasureWindow"));
  setWindowTitle(QFileInfo(path_).fileName() + QStringLiteral("[*] \u2013 Measure"));
  setAcceptDrops(true);

  logPath_ = QFile::decodeName(
      QByteArray::fromStdString(ReadMeasureSettings(defaults_.Directory).LogPath));
  context_.File = image_.Path;
  context_.Day = image_.Day;
  context_.At = image_.At;
  {
    MeasureState start;
    start.Disk = image_.Disk;
    list_.Replace(start, false);
    list_.MarkSaved();
  }
  stretch_ = AutoStretch(image_.Loaded.Image);

  canvas_ = new TImageCanvas;
  canvas_->setObjectName(QStringLiteral("ImageCanvas"));
  Accessible(canvas_, tr("Image"),
             tr("The solar image with the fitted limb and the grid. Click to add a point; "
                "drag a marker, the centre or the limb; wheel or + and - to zoom, 0 to fit, "
                "arrows to move, middle button or Space with the left button to pan."));
  canvas_->SetList(&list_);

  table_ = new QTableWidget(0, kColumnCount);
  table_->setObjectName(QStringLiteral("PointTable"));
  Accessible(table_, tr("Measured points"),
             tr("One row per point: number, group, pixel x and y, latitude, longitude, "
                "central-meridian distance, mu, NOAA region and note. Group and note can be "
                "edited."));
  table_->setHorizontalHeaderLabels({tr("No."), tr("Group"), tr("x"), tr("y"), tr("Lat"),
                                     tr("Long"), tr("CMD"), tr("mu"), tr("NOAA"), tr("Note")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Tab leaves the table; Ctrl+Tab moves inside it.
  table_->setTabKeyNavigation(false);
  table_->installEventFilter(new TTableKeys(table_));
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);

  auto* right = new QSplitter(Qt::Vertical);
  right->setObjectName(QStringLiteral("PanelSplitter"));
  right->addWidget(BuildPanel());
  right->addWidget(table_);
  right->setStretchFactor(1, 1);
  auto* split = new QSplitter(Qt::Horizontal);
  split->setObjectName(QStringLiteral("ImageSplitter"));
  split->addWidget(canvas_);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split_ = split;
  right_ = right;
  setCentralWidget(split);

  pointer_ = new QLabel;
  pointer_->setObjectName(QStringLiteral("PointerReadout"));
  Accessible(pointer_, tr("Pointer"), tr("Pixel under the pointer and its place on the Sun"));
  statusBar()->addWidget(pointer_, 1);

  BuildMenus();

  connect(canvas_, &TImageCanvas::PointerAt, this, &TMeasureWindow::ShowPointer);
  connect(canvas_, &TImageCanvas::ListChanged, this, [this] { RefreshList(); });
  connect(canvas_, &TImageCanvas::DiskChanged, this, [this] { UpdateParameters(); });
  connect(canvas_, &TImageCanvas::MarkerSelected, this, &TMeasureWindow::SelectPoint);
  connect(canvas_, &TImageCanvas::DeleteRequested, this, &TMeasureWindow::DeletePoint);
  connect(canvas_, &TImageCanvas::LimbPointClicked, this, [this](double x, double y) {
    limbPoints_.push_back(imaging::Point2{x, y});
    fitLimbButton_->setEnabled(limbPoints_.size() >= 3);
    RefreshList();
  });
  // Add by Click in the Spots panel: the click grows the missed spot.
  connect(canvas_, &TImageCanvas::SeedClicked, this, [this](double x, double y) {
    if (spots_ == nullptr) return;
    using Outcome = detection::SpotReview::GrowOutcome;
    const Outcome outcome = spots_->AddAt(x, y);
    spots_->SetAddByClick(false);  // one click
    if (outcome == Outcome::Added) {
      statusBar()->showMessage(tr("Spot grown from the click."));
    } else if (outcome == Outcome::AlreadyFound) {
      statusBar()->showMessage(tr("That spot is already in the list."));
    } else if (!tables::MeasurePixel(context_, x, y).OnDisk) {
      statusBar()->showMessage(tr("Off the disk: nothing added."));
    } else {
      // Not a spot by the thresholds: a plain measured point, counted only
      // when the observer adds it with Add Points.
      selected_ = list_.Add(x, y);
      RefreshList();
      statusBar()->showMessage(
          outcome == Outcome::TooSmall
              ? tr("Smaller than the smallest area (%1 MSH): added as a point, not counted; "
                   "Add Points counts it as a spot.")
                    .arg(Fixed(spots_->Options().MinAreaMsh, 1))
              : tr("Not darker than the quiet Sun there: added as a point, not counted; "
                   "Add Points counts it as a spot."));
    }
  });
  connect(table_, &QTableWidget::cellChanged, this, &TMeasureWindow::OnTableEdited);
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (refreshing_) return;
    const auto rows = table_->selectionModel()->selectedRows();
    selected_ = rows.isEmpty() ? -1 : table_->currentRow();
    RefreshList();
  });

  // The instant first: the header's orientation needs P.
  Recompute();
  if (instantOk_) {
    const DiskOrientation o = StartingOrientation(image_, context_.Instant.Sun.P);
    context_.Orientation = o;
  } else {
    context_.Orientation = StartingOrientation(image_, 0);
  }
  {
    const QSignalBlocker a(north_), b(east_);
    north_->setValue(context_.Orientation.NorthDeg);
    east_->setCurrentIndex(context_.Orientation.EastLeft ? 0 : 1);
  }
  Recompute();
  UpdateNorthSource();
  PlaceWindow();
  RebuildPicture(true);
  if (std::strcmp(image_.DiskSource, "guess") == 0) {
    statusBar()->showMessage(tr("No disk found (%1): drag the circle or click limb points.")
                                 .arg(Q(image_.DiskProblem)));
  } else if (const std::string note = frame::HeaderDiskNote(image_.Header); !note.empty()) {
    statusBar()->showMessage(Q(note));
  }
}

TMeasureWindow::~TMeasureWindow() = default;

QWidget* TMeasureWindow::BuildPanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* instant = new QGroupBox(tr("Instant and orientation"));
  auto* form = new QGridLayout(instant);
  when_ = new TInstantEdit;
  when_->setObjectName(QStringLiteral("Instant"));
  when_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  when_->setTimeSpec(Qt::UTC);
  Accessible(when_, tr("Date and time, UT"), tr("The instant of the image in Universal Time"));
  when_->setDateTime(UtcDateTime(QDate(context_.Day.Year, context_.Day.Month, context_.Day.Day), QTime(context_.At.Hour, context_.At.Minute, context_.At.Second)));
  whenNote_ = new QLabel;
  whenNote_->setObjectName(QStringLiteral("InstantSource"));
  whenNote_->setWordWrap(true);
  switch (image_.Origin) {
    case InstantOrigin::Header:
      whenNote_->setText(tr("from the FITS header (UT)"));
      break;
    case InstantOrigin::Camera:
      whenNote_->setText(tr("<b>local camera time \u2014 confirm</b> and set to UT, or give "
                            "the camera's offset from UT below"));
      break;
    case InstantOrigin::CameraUt:
      whenNote_->setText(tr("camera time of %1 brought to UT (clock %2)")
                             .arg(Q(image_.CameraModel),
                                  Q(UtcOffsetText(image_.CameraOffsetMinutes))));
      break;
    case InstantOrigin::MainWindow:
      whenNote_->setText(tr("the main window's instant (the file gives none)"));
      break;
  }
  Accessible(whenNote_, tr("Source of the instant"), whenNote_->text());
  auto* whenLabel = new QLabel(tr("&UT:"));
  whenLabel->setBuddy(when_);
  form->addWidget(whenLabel, 0, 0);
  form->addWidget(when_, 0, 1, 1, 3);
  form->addWidget(whenNote_, 1, 0, 1, 4);

  north_ = new QDoubleSpinBox;
  north_->setObjectName(QStringLiteral("North"));
  north_->setRange(-360, 360);
  north_->setDecimals(2);
  north_->setWrapping(true);
  north_->setSuffix(kDeg);
  Accessible(north_, tr("North angle"),
             tr("Direction of celestial north in the image, degrees counter-clockwise from up"));
  auto* northLabel = new QLabel(tr("&North:"));
  northLabel->setBuddy(north_);
  form->addWidget(northLabel, 2, 0);
  form->addWidget(north_, 2, 1, 1, 3);
  auto* rotate = new QHBoxLayout;
  for (const double step : {-90.0, -1.0, -0.1, 0.1, 1.0, 90.0}) {
    const QString text = Signed(step, step == std::trunc(step) ? 0 : 1) + kDeg;
    QPushButton* b = Button(text, tr("Rotate north by %1 degrees").arg(Signed(step, std::abs(step) < 1 ? 1 : 0)),
                            tr("Turns the north direction by %1 degrees").arg(Signed(step, std::abs(step) < 1 ? 1 : 0)));
    b->setObjectName(QStringLiteral("Rotate") + Fixed(step, 1));
    b->setMaximumWidth(52);
    connect(b, &QPushButton::clicked, this, [this, step] { SetNorth(north_->value() + step); });
    rotate->addWidget(b);
  }
  form->addLayout(rotate, 3, 0, 1, 4);
  east_ = new QComboBox;
  east_->setObjectName(QStringLiteral("East"));
  east_->addItems({tr("left (direct image)"), tr("right (projected or mirrored)")});
  Accessible(east_, tr("East"), tr("Side of north on which east lies with north up"));
  auto* eastLabel = new QLabel(tr("&East:"));
  eastLabel->setBuddy(east_);
  form->addWidget(eastLabel, 4, 0);
  form->addWidget(east_, 4, 1, 1, 3);
  parameters_ = new QLabel;
  parameters_->setObjectName(QStringLiteral("Parameters"));
  parameters_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  parameters_->setFocusPolicy(Qt::TabFocus);
  Accessible(parameters_, tr("Solar parameters"), tr("B0, L0, P, diameter and Carrington rotation"));
  form->addWidget(parameters_, 5, 0, 1, 4);
  northMode_ = new QComboBox;
  northMode_->setObjectName(QStringLiteral("NorthMode"));
  northMode_->addItems({tr("Celestial north at the angle above"), tr("Solar north up")});
  Accessible(northMode_, tr("Orientation"),
             tr("Celestial north at the angle given, or an image turned to solar north up "
                "(archive and processed images), for which the window turns by P itself"));
  auto* modeLabel = new QLabel(tr("&Orientation:"));
  modeLabel->setBuddy(northMode_);
  form->addWidget(modeLabel, 6, 0);
  form->addWidget(northMode_, 6, 1, 1, 3);
  northSource_ = new QLabel;
  northSource_->setObjectName(QStringLiteral("NorthSource"));
  northSource_->setWordWrap(true);
  Accessible(northSource_, tr("Source of the orientation"), QString());
  form->addWidget(northSource_, 7, 0, 1, 4);
  if (image_.HasCameraTime) {
    cameraOffset_ = new QComboBox;
    cameraOffset_->setObjectName(QStringLiteral("CameraOffset"));
    cameraOffset_->setEditable(true);
    cameraOffset_->addItem(tr("UT"));
    for (int h = -12; h <= 14; ++h) {
      if (h != 0) cameraOffset_->addItem(Q(UtcOffsetText(h * 60)));
    }
    cameraOffset_->setCurrentText(image_.Origin == InstantOrigin::CameraUt
                                      ? Q(UtcOffsetText(image_.CameraOffsetMinutes))
                                      : QStringLiteral("+01:00"));
    const QString model = image_.CameraModel.empty() ? tr("this camera") : Q(image_.CameraModel);
    Accessible(cameraOffset_, tr("Camera clock"),
               tr("The camera's clock minus UT (+01:00, or UT when the camera clock is UT), "
                  "applied to every image from %1").arg(model));
    applyOffset_ = Button(tr("&Apply"), tr("Apply the camera clock's offset"),
                          tr("Brings the camera time to UT and keeps the offset for %1").arg(model));
    applyOffset_->setObjectName(QStringLiteral("ApplyCameraOffset"));
    auto* offsetLabel = new QLabel(tr("Camera &clock:"));
    offsetLabel->setBuddy(cameraOffset_);
    form->addWidget(offsetLabel, 8, 0);
    form->addWidget(cameraOffset_, 8, 1, 1, 2);
    form->addWidget(applyOffset_, 8, 3);
    connect(applyOffset_, &QPushButton::clicked, this, [this] { ApplyCameraOffset(); });
  }
  layout->addWidget(instant);

  auto* diskBox = new QGroupBox(tr("Disk and view"));
  auto* d = new QGridLayout(diskBox);
  diskLabel_ = new QLabel;
  diskLabel_->setObjectName(QStringLiteral("DiskText"));
  Accessible(diskLabel_, tr("Disk"), tr("Centre and radius of the limb circle in pixels"));
  d->addWidget(diskLabel_, 0, 0, 1, 3);
  showGrid_ = new QCheckBox(tr("Show &grid"));
  showGrid_->setObjectName(QStringLiteral("ShowGrid"));
  showGrid_->setChecked(true);
  Accessible(showGrid_, tr("Show grid"), tr("Heliographic grid every 10 degrees"));
  limbButton_ = Button(tr("&Limb points"), tr("Limb points mode"),
                       tr("Click three or more points on the limb, then fit the circle"));
  limbButton_->setObjectName(QStringLiteral("LimbMode"));
  limbButton_->setCheckable(true);
  fitLimbButton_ = Button(tr("&Fit circle"), tr("Fit circle to limb points"),
                          tr("The least-squares circle through the limb points clicked"));
  fitLimbButton_->setObjectName(QStringLiteral("FitLimb"));
  fitLimbButton_->setEnabled(false);
  d->addWidget(showGrid_, 1, 0);
  d->addWidget(limbButton_, 1, 1);
  d->addWidget(fitLimbButton_, 1, 2);
  brightness_ = new QSlider(Qt::Horizontal);
  brightness_->setObjectName(QStringLiteral("Brightness"));
  brightness_->setRange(-100, 100);
  Accessible(brightness_, tr("Brightness"), tr("Moves the display levels"));
  contrast_ = new QSlider(Qt::Horizontal);
  contrast_->setObjectName(QStringLiteral("Contrast"));
  contrast_->setRange(kMinContrast, kMaxContrast);
  contrast_->setValue(100);
  Accessible(contrast_, tr("Contrast"), tr("Narrows or widens the display levels, percent"));
  curve_ = new QComboBox;
  curve_->setObjectName(QStringLiteral("Stretch"));
  curve_->addItems({tr("linear"), tr("square root"), tr("logarithmic")});
  Accessible(curve_, tr("Stretch"), tr("The curve from the image's values to grey"));
  auto* bLabel = new QLabel(tr("&Brightness:"));
  bLabel->setBuddy(brightness_);
  auto* cLabel = new QLabel(tr("C&ontrast:"));
  cLabel->setBuddy(contrast_);
  auto* sLabel = new QLabel(tr("&Stretch:"));
  sLabel->setBuddy(curve_);
  d->addWidget(bLabel, 2, 0);
  d->addWidget(brightness_, 2, 1, 1, 2);
  d->addWidget(cLabel, 3, 0);
  d->addWidget(contrast_, 3, 1, 1, 2);
  d->addWidget(sLabel, 4, 0);
  d->addWidget(curve_, 4, 1, 1, 2);
  layout->addWidget(diskBox);
  layout->addStretch(1);

  connect(when_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
    const QDateTime u = t.toUTC();
    context_.Day = Date{u.date().year(), u.date().month(), u.date().day()};
    context_.At = Time{u.time().hour(), u.time().minute(), u.time().second()};
    Recompute();
  });
  connect(north_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    context_.Orientation.NorthDeg = v;
    northTyped_ = true;
    Recompute();
    UpdateNorthSource();
  });
  connect(northMode_, &QComboBox::currentIndexChanged, this,
          [this](int i) { SetSolarNorthUp(i == 1); });
  connect(east_, &QComboBox::currentIndexChanged, this, [this](int i) {
    context_.Orientation.EastLeft = i == 0;
    Recompute();
  });
  connect(showGrid_, &QCheckBox::toggled, this, [this](bool on) {
    gridShown_ = on;
    RefreshList();
  });
  connect(limbButton_, &QPushButton::toggled, this, [this](bool on) { SetLimbMode(on); });
  connect(fitLimbButton_, &QPushButton::clicked, this, [this] { FitLimbPoints(); });
  const auto stretchChanged = [this] {
    Stretch s = stretch_;
    s.Brightness = brightness_->value();
    s.Contrast = contrast_->value();
    s.Curve = static_cast<StretchCurve>(curve_->currentIndex());
    SetStretch(s);
  };
  // The picture follows the sliders as they move, at any size (a table
  // look-up a pixel: tens of milliseconds on 24 megapixels).
  connect(brightness_, &QSlider::valueChanged, this, stretchChanged);
  connect(contrast_, &QSlider::valueChanged, this, stretchChanged);
  connect(curve_, &QComboBox::currentIndexChanged, this, stretchChanged);

  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

// The window's help page.
constexpr const char* kMeasureHelp =
    "<h3>Measuring on an image</h3>"
    "<p>The window shows one image with the solar disk found in it (or taken from a FITS "
    "header), its centre and the heliographic grid of the instant every 10&deg;: the equator "
    "and the central meridian stronger, N, E, S, W and the P mark. <i>Show grid</i> hides it.</p>"
    "<h4>View</h4>"
    "<p>The wheel zooms about the pointer; the middle button, or Space with the left button, "
    "pans. <b>+</b>, <b>-</b>, <b>0</b> (fit) and the arrow keys do the same from the keyboard. "
    "Brightness, contrast and the stretch (linear, square root, logarithmic) set how the "
    "values show; they change nothing that is measured.</p>"
    "<h4>The disk</h4>"
    "<p>Drag the centre or the limb to correct the disk; or press <i>Limb points</i>, click "
    "three or more points on the limb and <i>Fit circle</i>.</p>"
    "<h4>Instant and orientation</h4>"
    "<p>The date and UT time come from the FITS header, else from the photograph's camera "
    "time (local camera time: set it to UT), else from the main window. <i>North</i> is the "
    "direction of celestial north in the image, in degrees counter-clockwise from up; "
    "<i>East</i> is the side of east with north up: left for a direct photograph, right for a "
    "projected or mirrored image. For an image already turned to solar north (archive "
    "images, processed spectroheliograms) choose <i>Solar north up</i>: the window turns by "
    "the instant's P itself. The line under the choice says where the orientation came "
    "from. A photograph's camera time is local: give the camera's offset from UT once under "
    "<i>Camera clock</i> and every later image of that camera opens at UT. B0, L0, P, the "
    "diameter and the Carrington rotation of the instant show below. A whole date and time "
    "typed over the selected UT box (<tt>2005-01-11 23:59:32</tt>) is read at once; the arrow "
    "keys step its parts.</p>"
    "<h4>Points</h4>"
    "<p>The status bar reads the pixel, latitude, longitude, central-meridian distance and mu "
    "under the pointer. A click adds a numbered point (in the previous point's group); drag a "
    "marker to refine it; <b>Delete</b> or the context menu removes it. <b>Ctrl+Z</b> and "
    "<b>Ctrl+Shift+Z</b> undo and redo every change to the list, the disk and the spots found, "
    "in the order they were made.</p>"
    "<h4>The list</h4>"
    "<p>Number, group and note can be edited. <b>Ctrl+C</b> copies the selected rows as "
    "tab-separated text. <i>Save List</i> writes them as CSV with the columns of "
    "<tt>vorla-calc measure</tt> plus group and note; <i>Open List</i> puts a saved list back "
    "on its image. <i>Export Picture</i> writes the image with the grid and the numbered "
    "markers as PNG at the image's own size.</p>"
    "<h4>Spots found automatically</h4>"
    "<p><i>Spots &gt; Find Spots</i> (<b>Ctrl+F</b>) finds the sunspots, outlines them and "
    "lists them in the Spots panel with their groups, areas, umbrae and McIntosh classes, "
    "and the counts g, f and R = k (10 g + f) by hemisphere. Delete false features; "
    "<i>Add by Click</i> and a click on a missed spot grows it with the detection's "
    "thresholds (a plain point where it is not dark); <i>Add Points</i> adds the selected "
    "points; merge groups, type another group number or drag rows onto a row of another "
    "group (below the rows: a new group); the counts follow every change. k, the smallest "
    "area and the group distance are kept for the next Find Spots. <i>Save List</i> keeps "
    "the spots after the points and <i>Open List</i> puts them back. The spots' places, groups "
    "and counts follow every change of the instant, orientation or disk; what was deleted, "
    "merged or added stays. A click with <i>Add by Click</i> where nothing dark is found stays a "
    "measured point: <i>Add Points</i> counts it as a spot. <b>Delete</b> or <b>Backspace</b> "
    "deletes the selected rows; a selected row's feature is outlined in cyan and a double click "
    "centres it. <b>Tab</b> leaves a table, <b>Ctrl+Tab</b> moves inside it.</p>"
    "<h4>NOAA regions and the log</h4>"
    "<p><i>File &gt; NOAA Regions...</i> draws the regions of a saved Solar Region Summary at "
    "the image's instant and names points and groups by the nearest region. <i>File &gt; "
    "Save to Log</i> (<b>Ctrl+L</b>) keeps what the window shows as one observation in the "
    "observation log; <i>File &gt; Log File...</i> chooses that log.</p>"
    "<p>A summary more than a day from the image's instant is used only when you say so. "
    "<i>Save to Log</i> asks the observer, instrument and seeing (offered as last given), k and "
    "a label for each group (its NOAA number, else its number). Closing a window whose points, "
    "disk or review are not saved asks first, as does the main window's <i>Exit</i>.</p>";

void TMeasureWindow::BuildMenus() {
  menuBar()->setNativeMenuBar(false);
  QMenu* file = menuBar()->addMenu(tr("&File"));
  const auto add = [this](QMenu* menu, const QString& text, const char* name,
                          QKeySequence key, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(file, tr("&Open List..."), "OpenList", QKeySequence(), [this] { OpenList(); });
  add(file, tr("&Save List"), "SaveList", QKeySequence::Save, [this] { SaveList(); });
  add(file, tr("Save List &As..."), "SaveListAs", QKeySequence::SaveAs, [this] { SaveListAs(); });
  add(file, tr("&Export Picture..."), "ExportPicture", QKeySequence(), [this] { ExportPicture(); });
  add(file, tr("NOAA &Regions..."), "NoaaRegions", QKeySequence(), [this] { ChooseRegions(); });
  add(file, tr("Save to &Log"), "SaveToLog", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { SaveToLog(); });
  add(file, tr("Log &File..."), "LogFile", QKeySequence(), [this] { ChooseLogFile(); });
  file->addSeparator();
  add(file, tr("&Close"), "CloseWindow", QKeySequence::Close, [this] { close(); });
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  undo_ = add(edit, tr("&Undo"), "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); });
  redo_ = add(edit, tr("&Redo"), "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
              [this] { Redo(); });
  edit->addSeparator();
  add(edit, tr("&Copy Rows"), "CopyRows", QKeySequence::Copy, [this] { CopySelectedRows(); });
  // Delete in the Spots table deletes its selected features; elsewhere the
  // selected point.
  QAction* del = add(edit, tr("&Delete Point"), "DeletePoint", QKeySequence::Delete, [this] {
    if (spots_ != nullptr && spots_->Table()->hasFocus()) {
      spots_->DeleteSelected();
    } else {
      DeletePoint(selected_);
    }
  });
  del->setShortcutContext(Qt::WindowShortcut);
  QMenu* view = menuBar()->addMenu(tr("&View"));
  add(view, tr("Zoom &In"), "ZoomIn", QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { canvas_->ZoomIn(); });
  add(view, tr("Zoom &Out"), "ZoomOut", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { canvas_->ZoomOut(); });
  add(view, tr("&Fit to Window"), "FitView", QKeySequence(Qt::CTRL | Qt::Key_0),
      [this] { canvas_->FitToWindow(); });
  QMenu* spots = menuBar()->addMenu(tr("&Spots"));
  QAction* find = add(spots, tr("&Find Spots"), "FindSpots", QKeySequence(Qt::CTRL | Qt::Key_F),
                      [this] { FindSpots(); });
  QToolBar* tools = addToolBar(tr("Spots"));
  tools->setObjectName(QStringLiteral("SpotsToolBar"));
  tools->addAction(find);
  if (QWidget* b = tools->widgetForAction(find)) {
    b->setObjectName(QStringLiteral("FindSpotsButton"));
    Accessible(b, tr("Find Spots"),
               tr("Find the sunspots of the image, their groups, the Wolf number and the "
                  "McIntosh classes (Ctrl+F)"));
    b->setFocusPolicy(Qt::StrongFocus);
  }
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  add(help, tr("Measuring Window &Help"), "MeasureHelp", QKeySequence::HelpContents,
      [this] { ShowTopicHelp(this, QStringLiteral("MeasureHelpWindow"), tr("Measuring Window Help"),
                             QString::fromUtf8(kMeasureHelp)); });
  UpdateActions();
}

// The display picture and its pyramid through the stretch's table: the
// indices are made once, each stretch is one look-up a pixel on every core.
void TMeasureWindow::RebuildPicture(bool refit) {
  if (display_.Levels.empty()) {
    BuildDisplayIndex(image_.Loaded.Image, image_.Loaded.Rgb, kSmallestDisplayLevel, display_);
  }
  static std::array<std::uint8_t, 65536> grey;  // GUI thread only
  std::array<std::uint8_t, 256> channel{};
  if (display_.Colour) {
    ChannelTable(display_, stretch_, channel);
  } else {
    GreyTable(display_, stretch_, grey);
  }
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  const QImage::Format format =
      display_.Colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
  std::vector<QImage> pictures;
  pictures.reserve(display_.Levels.size());
  for (const DisplayLevel& level : display_.Levels) {
    QImage picture(level.Width, level.Height, format);
    ApplyTable(level, grey, channel, display_.Colour, picture.bits(), picture.bytesPerLine(),
               threads);
    pictures.push_back(std::move(picture));
  }
  QImage full = std::move(pictures.front());
  pictures.erase(pictures.begin());
  canvas_->SetPictureLevels(std::move(full), std::move(pictures), refit);
}

void TMeasureWindow::SetStretch(const Stretch& s) {
  stretch_ = s;
  RebuildPicture(false);
}

void TMeasureWindow::Recompute() {
  // The instant as shown; the orientation as typed, else from the header's
  // axes or solar north up at the instant's P (frame::ResolveFrame).
  frame::FrameChoice choice;
  choice.Day = context_.Day;
  choice.At = context_.At;
  choice.SolarNorthUp = SolarNorthUp();
  choice.EastLeft = context_.Orientation.EastLeft;
  if (!choice.SolarNorthUp && (northTyped_ || !image_.Header.HasAxes)) {
    choice.NorthDeg = context_.Orientation.NorthDeg;
  }
  frame::ImageFrame resolved;
  const char* error = frame::ResolveFrame(image_.Header, choice, years_, resolved);
  instantOk_ = error == nullptr && resolved.Instant != frame::InstantFrom::kNone;
  instantError_ = error ? Q(error) : QString();
  if (instantOk_) context_.Instant = resolved.Sun;
  if (instantOk_ && resolved.North != frame::NorthFrom::kChoice &&
      resolved.North != frame::NorthFrom::kPhotograph) {
    double v = resolved.Orientation.NorthDeg;
    if (v > 180) v -= 360;
    context_.Orientation.NorthDeg = v;
    const QSignalBlocker block(north_);
    north_->setValue(v);
  }
  UpdateNorthSource();
  if (instantOk_) {
    BuildDiskGrid(context_.Instant.Sun, context_.Orientation, GridOptions{}, grid_);
  } else {
    grid_ = DiskGrid{};
  }
  UpdateParameters();
  RefreshList();
}

void TMeasureWindow::UpdateParameters() {
  if (!instantOk_) {
    parameters_->setText(tr("No solar parameters: %1").arg(instantError_));
  } else {
    const ParameterTexts& t = context_.Instant.Texts;
    parameters_->setText(QStringLiteral("B0 %1   L0 %2   P %3\nDiam %4   CR %5")
                             .arg(Q(t.B0).trimmed(), Q(t.L0).trimmed(), Q(t.P).trimmed(),
                                  Q(t.Diam).trimmed(), Q(t.CR).trimmed()));
  }
  const imaging::Circle& disk = list_.State().Disk;
  context_.Disk = disk;
  diskLabel_->setText(tr("Centre %1, %2   radius %3 px   (%4)")
                          .arg(Fixed(disk.CentreX, 2), Fixed(disk.CentreY, 2),
                               Fixed(disk.Radius, 2), QLatin1String(image_.DiskSource)));
}

void TMeasureWindow::RefreshList() {
  refreshing_ = true;
  context_.Disk = list_.State().Disk;
  // The found spots follow the disk, orientation and instant shown.
  if (spots_ != nullptr && spots_->Review().Result().Ok) {
    const detection::DetectionInput in = SpotInput();
    if (spots_->Review().FrameDiffers(in)) spots_->Reframe(in, SpotsDate(), SpotsTime());
  }
  UpdateRegions();
  const QSignalBlocker block(table_);
  const std::int32_t n = list_.Count();
  if (selected_ >= n) selected_ = n - 1;
  table_->setRowCount(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const MeasuredPoint& p = list_.At(i);
    const imaging::PixelOnSun sun = tables::MeasurePixel(context_, p.X, p.Y);
    const bool on = sun.OnDisk && instantOk_;
    const std::int32_t noaa =
        on ? regions::NearestRegionNumber(sun.Position.Latitude, sun.CentralMeridianDeg,
                                          regionsAt_)
           : 0;
    const QString texts[kColumnCount] = {
        QString::number(i + 1),
        Q(p.Group),
        Fixed(p.X, kPixelDecimals),
        Fixed(p.Y, kPixelDecimals),
        on ? Signed(sun.Position.Latitude, kAngleDecimals) : QStringLiteral("-"),
        on ? Fixed(sun.Position.Longitude, kAngleDecimals) : QStringLiteral("-"),
        on ? Signed(sun.CentralMeridianDeg, kAngleDecimals) : QStringLiteral("-"),
        on ? Fixed(sun.Mu, kMuDecimals) : QStringLiteral("-"),
        noaa > 0 ? QString::number(noaa) : QString(),
        Q(p.Note)};
    for (int c = 0; c < kColumnCount; ++c) {
      QTableWidgetItem* item = table_->item(i, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(i, c, item);
      }
      item->setText(texts[c]);
      Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      if (c == kColGroup || c == kColNote) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      if (c != kColGroup && c != kColNote) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  table_->resizeColumnsToContents();
  if (selected_ >= 0) {
    if (table_->currentRow() != selected_ || table_->selectionModel()->selectedRows().isEmpty()) {
      table_->selectRow(selected_);
    }
  } else {
    table_->clearSelection();
  }
  CanvasScene scene;
  scene.List = &list_;
  scene.Grid = gridShown_ && instantOk_ ? &grid_ : nullptr;
  scene.Selected = selected_;
  scene.LimbPoints = &limbPoints_;
  scene.Regions = regionMarks_.empty() ? nullptr : &regionMarks_;
  if (spots_ != nullptr) {
    scene.Extra = [this](QPainter& p, double scale, QPointF origin, double width) {
      spots_->Draw(p, scale, origin, width);
    };
  }
  canvas_->SetScene(scene);
  UpdateParameters();
  UpdateActions();
  setWindowModified(HasUnsavedChanges());
  refreshing_ = false;
}

void TMeasureWindow::EnsureSpotsPanel() {
  if (spots_ == nullptr) {
    // In the side panel below the points, so that the image keeps its width.
    spots_ = new TFindSpotsPanel(this);
    spots_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    right_->addWidget(spots_);
    {
      // Most of the height to the spots: the settings above scroll.
      const QList<int> sizes = right_->sizes();
      int total = 0;
      for (const int h : sizes) total += h;
      const int settings = total * 3 / 10, points = total * 15 / 100;
      right_->setSizes({settings, points, total - settings - points});
    }
    connect(spots_, &TFindSpotsPanel::SelectionChanged, canvas_, [this] { canvas_->update(); });
    connect(spots_, &TFindSpotsPanel::CentreRequested, canvas_,
            [this](double x, double y) { canvas_->CentreOn(x, y); });
    connect(spots_, &TFindSpotsPanel::Changed, this, [this] { RefreshList(); });
    connect(spots_, &TFindSpotsPanel::UndoRequested, this, [this] { Undo(); });
    {
      // The choices kept in the settings file.
      const MeasureSettings settings = ReadMeasureSettings(defaults_.Directory);
      detection::DetectionOptions o;
      o.K = settings.K.value_or(o.K);
      o.MinAreaMsh = settings.MinAreaMsh.value_or(o.MinAreaMsh);
      o.GroupDistanceDeg = settings.GroupDistanceDeg.value_or(o.GroupDistanceDeg);
      spots_->SetOptions(o);
    }
    connect(spots_, &TFindSpotsPanel::OptionsChanged, this, [this] { SaveSpotOptions(); });
    connect(spots_, &TFindSpotsPanel::AddByClickToggled, this, [this](bool on) {
      if (on) SetLimbMode(false);
      canvas_->SetSeedMode(on);
      statusBar()->showMessage(on ? tr("Click the missed spot on the image.") : QString());
    });
    connect(spots_, &TFindSpotsPanel::RedoRequested, this, [this] { Redo(); });
    spots_->SetPointSource([this] {
      std::vector<QPointF> points;
      for (const QModelIndex& i : table_->selectionModel()->selectedRows()) {
        const MeasuredPoint& p = list_.At(i.row());
        points.emplace_back(p.X, p.Y);
      }
      if (points.empty() && list_.Count() > 0) {
        points.emplace_back(list_.At(list_.Count() - 1).X, list_.At(list_.Count() - 1).Y);
      }
      return points;
    });
  }
  spots_->show();
  // A new detection or list starts the review afresh: its steps leave the
  // history.
  const auto isSpots = [](StepKind k) { return k == StepKind::Spots; };
  std::erase_if(undoKinds_, isSpots);
  std::erase_if(redoKinds_, isSpots);
  spotDepth_ = 0;
}

detection::DetectionInput TMeasureWindow::SpotInput() const {
  detection::DetectionInput in;
  in.Image = imaging::ViewOf(image_.Loaded.Image);
  in.Disk = context_.Disk;
  in.Orientation = context_.Orientation;
  in.HaveInstant = instantOk_;
  in.Sun = context_.Instant.Sun;
  return in;
}

std::string TMeasureWindow::SpotsDate() const {
  return instantOk_ ? DateText(context_.Day) : std::string();
}

std::string TMeasureWindow::SpotsTime() const {
  return instantOk_ ? TimeText(context_.At) : std::string();
}

void TMeasureWindow::FindSpots() {
  EnsureSpotsPanel();
  spots_->Find(SpotInput(), spots_->Options(), QFileInfo(path_).fileName().toStdString(),
               SpotsDate(), SpotsTime());
  spots_->SetRegions(regionsAt_);
}

void TMeasureWindow::UpdateActions() {
  NoteNewSteps();
  if (undo_) undo_->setEnabled(CanUndo());
  if (redo_) redo_->setEnabled(CanRedo());
  if (spots_ != nullptr) spots_->SetUndoRedoEnabled(CanUndo(), CanRedo());
}

void TMeasureWindow::OnTableEdited(int row, int column) {
  QTableWidgetItem* item = table_->item(row, column);
  if (item == nullptr) return;
  const std::string text = item->text().toStdString();
  if (column == kColGroup) list_.SetGroup(row, text);
  if (column == kColNote) list_.SetNote(row, text);
  RefreshList();
}

void TMeasureWindow::ShowPointer(double x, double y, bool inside) {
  if (!inside) {
    pointer_->clear();
    return;
  }
  QString text = QStringLiteral("x %1  y %2").arg(Fixed(x, kPixelDecimals), Fixed(y, kPixelDecimals));
  const imaging::PixelOnSun sun = tables::MeasurePixel(context_, x, y);
  if (!instantOk_) {
    text += QStringLiteral("   ") + instantError_;
  } else if (sun.OnDisk) {
    text += QStringLiteral("   lat %1%5  long %2%5  CMD %3%5  mu %4")
                .arg(Signed(sun.Position.Latitude, kAngleDecimals),
                     Fixed(sun.Position.Longitude, kAngleDecimals),
                     Signed(sun.CentralMeridianDeg, kAngleDecimals), Fixed(sun.Mu, kMuDecimals), kDeg);
  } else {
    text += tr("   off the disk");
  }
  pointer_->setText(text);
}

QString TMeasureWindow::StatusText() const { return pointer_->text(); }

void TMeasureWindow::SetInstant(Date day, Time at) {
  when_->setDateTime(UtcDateTime(QDate(day.Year, day.Month, day.Day), QTime(at.Hour, at.Minute, at.Second)));
}

void TMeasureWindow::SetNorth(double deg) {
  double v = std::fmod(deg, 360.0);
  if (v > 180) v -= 360;
  if (v <= -180) v += 360;
  north_->setValue(v);
}

void TMeasureWindow::SetEastLeft(bool left) { east_->setCurrentIndex(left ? 0 : 1); }

void TMeasureWindow::SetGridShown(bool on) { showGrid_->setChecked(on); }

void TMeasureWindow::SetLimbMode(bool on) {
  if (on && spots_ != nullptr) spots_->SetAddByClick(false);
  limbMode_ = on;
  canvas_->SetLimbMode(on);
  if (limbButton_->isChecked() != on) limbButton_->setChecked(on);
  if (on) limbPoints_.clear();
  fitLimbButton_->setEnabled(limbPoints_.size() >= 3);
  statusBar()->showMessage(on ? tr("Click three or more points on the limb, then Fit circle.")
                              : QString());
  RefreshList();
}

bool TMeasureWindow::FitLimbPoints() {
  imaging::Circle c;
  double rms = 0;
  if (limbPoints_.size() < 3 || !imaging::FitCircleToPoints(limbPoints_, c, rms)) {
    statusBar()->showMessage(tr("The limb points give no circle: click three or more around the limb."));
    return false;
  }
  list_.SetDisk(c);
  image_.DiskSource = "points";
  limbPoints_.clear();
  SetLimbMode(false);
  statusBar()->showMessage(tr("Circle through the limb points: RMS %1 px").arg(Fixed(rms, 2)));
  RefreshList();
  return true;
}

void TMeasureWindow::SelectPoint(std::int32_t index) {
  selected_ = index;
  RefreshList();
}

void TMeasureWindow::DeletePoint(std::int32_t index) {
  if (index < 0 || index >= list_.Count()) return;
  list_.Remove(index);
  if (selected_ >= list_.Count()) selected_ = list_.Count() - 1;
  RefreshList();
}

void TMeasureWindow::NoteNewSteps() {
  const std::size_t points = list_.UndoDepth();
  const std::size_t spots = spots_ != nullptr ? spots_->Review().UndoDepth() : 0;
  bool added = false;
  for (; pointDepth_ < points; ++pointDepth_, added = true) undoKinds_.push_back(StepKind::Points);
  for (; spotDepth_ < spots; ++spotDepth_, added = true) undoKinds_.push_back(StepKind::Spots);
  if (added) redoKinds_.clear();
  pointDepth_ = points;
  spotDepth_ = spots;
}

void TMeasureWindow::Undo() {
  NoteNewSteps();
  if (undoKinds_.empty()) return;
  const StepKind kind = undoKinds_.back();
  undoKinds_.pop_back();
  redoKinds_.push_back(kind);
  // The depth it will have, so that the refresh inside sees no new step.
  if (kind == StepKind::Points) {
    --pointDepth_;
    list_.Undo();
  } else {
    --spotDepth_;
    spots_->Undo();  // emits Changed: the list refreshes
  }
  pointDepth_ = list_.UndoDepth();
  spotDepth_ = spots_ != nullptr ? spots_->Review().UndoDepth() : 0;
  RefreshList();
}

void TMeasureWindow::Redo() {
  NoteNewSteps();
  if (redoKinds_.empty()) return;
  const StepKind kind = redoKinds_.back();
  redoKinds_.pop_back();
  undoKinds_.push_back(kind);
  if (kind == StepKind::Points) {
    ++pointDepth_;
    list_.Redo();
  } else {
    ++spotDepth_;
    spots_->Redo();
  }
  pointDepth_ = list_.UndoDepth();
  spotDepth_ = spots_ != nullptr ? spots_->Review().UndoDepth() : 0;
  RefreshList();
}

void TMeasureWindow::CopySelectedRows() {
  std::vector<std::int32_t> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  if (rows.empty()) {
    for (std::int32_t i = 0; i < list_.Count(); ++i) rows.push_back(i);
  }
  std::string text = ListTsv(context_, list_.State(), rows);
  // After Find Spots: the selected features (all when none is selected)
  // below, with vorla-calc detect's header.
  if (spots_ != nullptr && spots_->Review().Result().Ok) {
    std::vector<std::int32_t> features;
    for (const QModelIndex& index : spots_->Table()->selectionModel()->selectedRows()) {
      features.push_back(index.row());
    }
    if (!text.empty()) text += '\n';
    text += SpotsTsv(spots_->Review().Result(), QFileInfo(path_).fileName().toStdString(),
                     SpotsDate(), SpotsTime(), features);
  }
  QApplication::clipboard()->setText(Q(text));
}

std::string TMeasureWindow::ListText() const {
  std::string text = ListCsv(context_, list_.State());
  // After Find Spots: the features as the panel has them, after the points.
  if (spots_ != nullptr && spots_->Review().Result().Ok) {
    AppendListSpots(text, spots_->Review().Result(), QFileInfo(path_).fileName().toStdString(),
                    SpotsDate(), SpotsTime());
  }
  return text;
}

bool TMeasureWindow::SaveListTo(const QString& path, bool quiet) {
  if (!instantOk_ || !SaveListFile(path.toStdString(), ListText())) {
    if (!quiet) {
      QMessageBox::warning(this, tr("Save List"),
                           tr("%1: the list could not be written.").arg(path));
    }
    return false;
  }
  listPath_ = path;
  list_.MarkSaved();
  if (spots_ != nullptr) spots_->MarkSaved();  // the spots are in the list
  RefreshList();
  statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(path).fileName()));
  return true;
}

void TMeasureWindow::SaveList() {
  if (listPath_.isEmpty()) {
    SaveListAs();
  } else {
    SaveListTo(listPath_);
  }
}

void TMeasureWindow::SaveListAs() {
  QString suggested = listPath_;
  if (suggested.isEmpty()) {
    const QFileInfo info(path_);
    suggested = info.dir().filePath(info.completeBaseName() + QStringLiteral("-points.csv"));
  }
  const QString path = QFileDialog::getSaveFileName(this, tr("Save List"), suggested,
                                                    tr("CSV files (*.csv);;All files (*)"));
  if (!path.isEmpty()) SaveListTo(path);
}

bool TMeasureWindow::LoadListFrom(const QString& path, QString& reason) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    reason = file.errorString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  SavedList saved;
  std::string why;
  if (!ReadListCsv(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), saved, why)) {
    reason = Q(why);
    return false;
  }
  ApplySavedList(saved);
  listPath_ = path;
  return true;
}

void TMeasureWindow::ApplySavedList(const SavedList& saved) {
  if (saved.HasSetup) {
    list_.Replace(saved.State);
    const QSignalBlocker a(north_), b(east_), c(when_);
    context_.Orientation = saved.Orientation;
    northTyped_ = true;  // the saved direction stands as given
    north_->setValue(saved.Orientation.NorthDeg);
    east_->setCurrentIndex(saved.Orientation.EastLeft ? 0 : 1);
    context_.Day = saved.Day;
    context_.At = saved.At;
    when_->setDateTime(UtcDateTime(QDate(saved.Day.Year, saved.Day.Month, saved.Day.Day), QTime(saved.At.Hour, saved.At.Minute, saved.At.Second)));
    whenNote_->setText(tr("from the saved list (UT)"));
  } else {
    MeasureState s = list_.State();
    s.Points.clear();
    list_.Replace(s);
  }
  list_.MarkSaved();
  selected_ = -1;
  Recompute();
  // The found spots saved with the list, back in the Spots panel.
  if (saved.HasSpots) {
    EnsureSpotsPanel();
    const detection::DetectionInput in = SpotInput();
    detection::DetectionResult restored =
        tables::SpotResultOfRows(saved.Spots, in, spots_->Options());
    // The quiet Sun and thresholds of the image, for Add by Click (the rows
    // do not keep them): a detection's model, its features left aside.
    restored.Model = detection::DetectSpots(in, spots_->Options()).Model;
    spots_->Restore(restored, in, QFileInfo(path_).fileName().toStdString(), SpotsDate(),
                    SpotsTime());
    spots_->SetRegions(regionsAt_);
  }
}

void TMeasureWindow::OpenList() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Open List"), QFileInfo(path_).path(),
                                                    tr("CSV files (*.csv);;All files (*)"));
  if (path.isEmpty()) return;
  QString reason;
  if (!LoadListFrom(path, reason)) {
    QMessageBox::warning(this, tr("Open List"), tr("%1: %2").arg(path, reason));
  }
}

QImage TMeasureWindow::RenderPicture() const {
  QImage out = canvas_->Picture().convertToFormat(QImage::Format_RGB32);
  QPainter painter(&out);
  CanvasScene scene;
  scene.List = &list_;
  scene.Grid = gridShown_ && instantOk_ ? &grid_ : nullptr;
  scene.Selected = -1;
  scene.Regions = regionMarks_.empty() ? nullptr : &regionMarks_;
  if (spots_ != nullptr) {
    scene.Extra = [this](QPainter& p, double scale, QPointF origin, double width) {
      spots_->Draw(p, scale, origin, width);
    };
  }
  // Lines as wide as on a screen showing about 1000 pixels across.
  const double width = std::max(1.0, std::max(out.width(), out.height()) / 1000.0);
  DrawScene(painter, scene, 1.0, QPointF(0, 0), width, QRectF(out.rect()));
  return out;
}

void TMeasureWindow::UpdateRegions() {
  regionsAt_.clear();
  regionMarks_.clear();
  if (!regions_ || !instantOk_) {
    if (spots_ != nullptr) spots_->SetRegions(regionsAt_);
    return;
  }
  const double jd = JulianDate(context_.Day.Year, context_.Day.Month, context_.Day.Day,
                               context_.At.Hour, context_.At.Minute, context_.At.Second);
  regions::RegionsAtInstant(*regions_, jd, context_.Instant.Sun, context_.Orientation, regionsAt_);
  for (const regions::RegionAtInstant& r : regionsAt_) {
    if (!r.Visible) continue;
    imaging::OverlayMark mark;
    imaging::PixelOfDiskPoint(r.Point, context_.Disk, mark.At.X, mark.At.Y);
    mark.Text = std::to_string(r.Number);
    regionMarks_.push_back(std::move(mark));
  }
  if (spots_ != nullptr) spots_->SetRegions(regionsAt_);
}

bool TMeasureWindow::LoadRegionsFrom(const QString& path, QString& reason) {
  regions::SrsReport report;
  std::string message;
  if (!regions::ReadSrsFile(path.toStdString(), report, message)) {
    reason = Q(message);
    return false;
  }
  // Another day's summary: used only when the observer says so.
  if (instantOk_) {
    const double jd = JulianDate(context_.Day.Year, context_.Day.Month, context_.Day.Day,
                                 context_.At.Hour, context_.At.Minute, context_.At.Second);
    const std::string note = regions::SummaryDateNote(report, jd);
    if (!note.empty()) {
      const QString question =
          tr("%1: %2 (the image: %3 %4 UT). Use it?")
              .arg(QFileInfo(path).fileName(), Q(note), Q(DateText(context_.Day)),
                   Q(TimeText(context_.At)));
      const bool use = askRegions_ ? askRegions_(question)
                                   : QMessageBox::question(this, tr("NOAA Regions"), question,
                                                           QMessageBox::Yes | QMessageBox::No,
                                                           QMessageBox::No) == QMessageBox::Yes;
      if (!use) {
        reason.clear();  // the observer's choice: nothing to report
        return false;
      }
    }
  }
  regions_ = std::move(report);
  if (defaults_.RegionsFolder) *defaults_.RegionsFolder = QFileInfo(path).absolutePath().toStdString();
  regionsFolder_ = QFileInfo(path).absolutePath();
  RefreshList();
  statusBar()->showMessage(tr("NOAA regions of %1: %2 on the disk")
                               .arg(QFileInfo(path).fileName())
                               .arg(regionMarks_.size()));
  return true;
}

QString TMeasureWindow::DefaultRegionsPath() const {
  QString folder = regionsFolder_;
  if (defaults_.RegionsFolder && !defaults_.RegionsFolder->empty()) {
    folder = QString::fromStdString(*defaults_.RegionsFolder);
  }
  if (folder.isEmpty()) folder = QFileInfo(path_).absolutePath();
  const QString name = QStringLiteral("%1%2%3SRS.txt")
                           .arg(context_.Day.Year, 4, 10, QLatin1Char('0'))
                           .arg(context_.Day.Month, 2, 10, QLatin1Char('0'))
                           .arg(context_.Day.Day, 2, 10, QLatin1Char('0'));
  const QString file = QDir(folder).filePath(name);
  return QFileInfo::exists(file) ? file : folder;
}

void TMeasureWindow::ChooseRegions() {
  const QString path = QFileDialog::getOpenFileName(
      this, tr("NOAA Regions"), DefaultRegionsPath(),
      tr("Solar Region Summaries (*SRS.txt *.txt);;All files (*)"));
  if (path.isEmpty()) return;
  QString reason;
  if (!LoadRegionsFrom(path, reason) && !reason.isEmpty()) {
    QMessageBox::warning(this, tr("NOAA Regions"), reason);
  }
}

bool TMeasureWindow::ExportPictureTo(const QString& path) { return RenderPicture().save(path, "PNG"); }

void TMeasureWindow::ExportPicture() {
  const QFileInfo info(path_);
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Export Picture"), info.dir().filePath(info.completeBaseName() + QStringLiteral("-grid.png")),
      tr("PNG pictures (*.png)"));
  if (path.isEmpty()) return;
  if (!ExportPictureTo(path)) {
    QMessageBox::warning(this, tr("Export Picture"), tr("%1: the picture could not be written.").arg(path));
  }
}

void TMeasureWindow::SetSolarNorthUp(bool on) {
  if (northMode_->currentIndex() != (on ? 1 : 0)) {
    northMode_->setCurrentIndex(on ? 1 : 0);  // comes back here
    return;
  }
  north_->setEnabled(!on);
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->objectName().startsWith(QStringLiteral("Rotate"))) b->setEnabled(!on);
  }
  if (!on) northTyped_ = true;  // the angle now stands as typed
  Recompute();
  UpdateNorthSource();
}

bool TMeasureWindow::SolarNorthUp() const {
  return northMode_ != nullptr && northMode_->currentIndex() == 1;
}

QString TMeasureWindow::NorthSourceText() const {
  if (SolarNorthUp()) {
    return instantOk_ ? tr("solar north up: celestial north turned by P = %1%2")
                            .arg(Signed(context_.Instant.Sun.P, 2), kDeg)
                      : tr("solar north up (no P without the instant)");
  }
  if (image_.Header.HasAxes && !northTyped_) return tr("from the file's header (helioprojective axes)");
  return tr("typed");
}

void TMeasureWindow::UpdateNorthSource() {
  if (northSource_ == nullptr) return;
  northSource_->setText(tr("Orientation: %1").arg(NorthSourceText()));
  northSource_->setAccessibleDescription(northSource_->text());
}

bool TMeasureWindow::SetCameraOffset(const QString& offset) {
  if (cameraOffset_ == nullptr) return false;
  cameraOffset_->setCurrentText(offset);
  ApplyCameraOffset();
  return image_.Origin == InstantOrigin::CameraUt;
}

void TMeasureWindow::ApplyCameraOffset() {
  const auto minutes = ParseUtcOffset(cameraOffset_->currentText().trimmed().toStdString());
  if (!minutes) {
    statusBar()->showMessage(tr("The camera clock's offset is +HH:MM or -HH:MM from UT, or UT."));
    return;
  }
  Date day;
  Time at;
  CameraTimeToUt(image_.CameraDay, image_.CameraAt, *minutes, day, at);
  image_.CameraOffsetMinutes = *minutes;
  image_.Origin = InstantOrigin::CameraUt;
  if (!image_.CameraModel.empty()) {
    MeasureSettings settings = ReadMeasureSettings(defaults_.Directory);
    settings.CameraOffsets[image_.CameraModel] = *minutes;
    if (!WriteMeasureSettings(defaults_.Directory, settings)) {
      statusBar()->showMessage(tr("Could not keep the camera's offset in %1.")
                                   .arg(QLatin1String(kMeasureSettingsFileName)));
    }
  }
  whenNote_->setText(tr("camera time of %1 brought to UT (clock %2)")
                         .arg(image_.CameraModel.empty() ? tr("this camera") : Q(image_.CameraModel),
                              Q(UtcOffsetText(*minutes))));
  whenNote_->setAccessibleDescription(whenNote_->text());
  SetInstant(day, at);
}

void TMeasureWindow::PlaceWindow() {
  const MeasureSettings settings = ReadMeasureSettings(defaults_.Directory);
  QScreen* screen = this->screen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  QRect wanted;
  if (settings.Geometry) {
    const WindowGeometry& g = *settings.Geometry;
    wanted = QRect(g.X, g.Y, g.Width, g.Height);
  }
  if (wanted.isEmpty() || !available.intersects(wanted)) {
    // Most of the screen: the image view takes the room.
    const int w = static_cast<int>(available.width() * kScreenShare);
    const int h = static_cast<int>(available.height() * kScreenShare);
    wanted = QRect(available.x() + (available.width() - w) / 2,
                   available.y() + (available.height() - h) / 2, w, h);
  } else {
    wanted = wanted.intersected(available);
  }
  resize(wanted.size());
  move(wanted.topLeft());
  // The panel as kept (scaled to the window), a third of the width at
  // most: the image keeps two thirds. The panel keeps its width as the
  // window is laid out, the image takes the rest.
  int panel = std::min(kPanelWidth, wanted.width() / 3);
  if (settings.Splitter) {
    const int total = settings.Splitter->first + settings.Splitter->second;
    if (total > 0) {
      panel = std::min(wanted.width() / 3,
                       static_cast<int>(static_cast<std::int64_t>(settings.Splitter->second) *
                                        wanted.width() / total));
    }
  }
  split_->setSizes({wanted.width() - panel, panel});
  if (settings.Panel) {
    right_->setSizes({settings.Panel->first, settings.Panel->second});
  } else {
    right_->setSizes({wanted.height() / 2, wanted.height() / 2});
  }
}

void TMeasureWindow::SaveWindowSettings() {
  MeasureSettings settings = ReadMeasureSettings(defaults_.Directory);
  const QRect g = geometry();
  settings.Geometry = WindowGeometry{g.x(), g.y(), g.width(), g.height()};
  const QList<int> s = split_->sizes();
  if (s.size() == 2) settings.Splitter = std::pair(s[0], s[1]);
  const QList<int> p = right_->sizes();
  if (p.size() == 2) settings.Panel = std::pair(p[0], p[1]);
  WriteMeasureSettings(defaults_.Directory, settings);
}

void TMeasureWindow::SaveSpotOptions() {
  if (spots_ == nullptr) return;
  const detection::DetectionOptions o = spots_->Options();
  MeasureSettings settings = ReadMeasureSettings(defaults_.Directory);
  settings.K = o.K;
  settings.MinAreaMsh = o.MinAreaMsh;
  settings.GroupDistanceDeg = o.GroupDistanceDeg;
  if (!WriteMeasureSettings(defaults_.Directory, settings)) {
    statusBar()->showMessage(tr("Could not keep the spots' settings in %1.")
                                 .arg(QLatin1String(kMeasureSettingsFileName)));
  }
}

bool TMeasureWindow::HasUnsavedChanges() const {
  return list_.Modified() || (spots_ != nullptr && spots_->Review().Modified());
}

QString TMeasureWindow::UnsavedQuestion() const {
  const QString file = QFileInfo(path_).fileName();
  const bool review = spots_ != nullptr && spots_->Review().Modified();
  if (!review && list_.HasUnsavedPoints()) {
    return tr("The list of %1 has points that are not saved. Save them?").arg(file);
  }
  QStringList what;
  if (list_.HasUnsavedPoints()) what << tr("points");
  if (list_.Modified() && !list_.HasUnsavedPoints()) what << tr("the disk");
  if (review) what << tr("the review of the spots found");
  return tr("%1 has changes that are not saved (%2). Save them as a list?")
      .arg(file, what.join(QStringLiteral(", ")));
}

void TMeasureWindow::closeEvent(QCloseEvent* event) {
  if (HasUnsavedChanges()) {
    const int answer =
        askClose_
            ? askClose_()
            : QMessageBox::question(this, windowTitle(), UnsavedQuestion(),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                    QMessageBox::Save);
    if (answer == QMessageBox::Cancel) {
      event->ignore();
      return;
    }
    if (answer == QMessageBox::Save) {
      SaveList();
      if (HasUnsavedChanges()) {
        event->ignore();
        return;
      }
    }
  }
  SaveWindowSettings();
  event->accept();
}

void TMeasureWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMeasureWindow::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  OpenMeasureWindows(files, defaults_, this);
}

std::vector<TMeasureWindow*> OpenMeasureWindows(
    const QStringList& files, const InstantDefaults& defaults, QWidget* dialogParent,
    const std::function<void(const QString& file, const QString& reason)>& report) {
  std::vector<TMeasureWindow*> windows;
  const imaging::ImageIo io = imaging::QtImageIo();
  for (const QString& file : files) {
    OpenedImage image;
    std::string reason;
    if (!OpenImageFile(file.toStdString(), io, defaults, image, reason)) {
      if (report) {
        report(file, Q(reason));
      } else {
        QMessageBox::warning(dialogParent, QObject::tr("Measure on an Image"),
                             QObject::tr("%1 cannot be opened: %2").arg(file, Q(reason)));
      }
      continue;
    }
    auto* window = new TMeasureWindow(std::move(image), defaults);
    window->show();
    windows.push_back(window);
  }
  return windows;
}

}  // namespace vorla::measure
