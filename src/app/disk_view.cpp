#include "app/disk_view.h"

namespace vorla {

void DrawDiskPicture(widgets::Canvas& canvas, const DiskViewInput& in) {
  (void)canvas;
  (void)in;
}

void DrawSpotDot(widgets::Canvas& canvas, const DiskViewInput& in) {
  (void)canvas;
  (void)in;
}

}  // namespace vorla
