// SPDX-License-Identifier: GPL-3.0-or-later
// A tools module of another version: the entry point and a table whose
// version number the program does not know (tests/gui/tools_module_test.cpp).

#include "gui/tools/tools_api.h"

extern "C" __attribute__((visibility("default"))) const vorla::gui::tools::ToolsApi*
vorla_tools_api() {
  static const vorla::gui::tools::ToolsApi api{vorla::gui::tools::kToolsApiVersion + 1,
                                               sizeof(vorla::gui::tools::ToolsApi), nullptr,
                                               nullptr, nullptr};
  return &api;
}
