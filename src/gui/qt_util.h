#pragma once
// Small helpers every Qt part of the program shares.

#include <QString>
#include <string_view>

class QWidget;

namespace vorla::widgets {

// A model text (UTF-8) as a QString.
QString ToQString(std::string_view text);

// Places a window in the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

}  // namespace vorla::widgets
