#include "cli/session.h"

#include <charconv>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/streams.h"

namespace vorla::cli {

namespace {

using Json = nlohmann::ordered_json;

Json LayoutJson(const DateTimeLayout& l) {
  return Json::array({l.DateLeft, l.DateWidth, l.TimeLeft, l.TimeWidth, l.UTLeft, l.UTWidth});
}

Json EditJson(const widgets::EditBox& box) {
  return Json{{"text", box.Text()}, {"readOnly", box.ReadOnly()}};
}

std::string TwoDigits(int v) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + v / 10 % 10);
  s[1] = static_cast<char>('0' + v % 10);
  return s;
}

// Splits off the next word (up to a blank); `rest` keeps what follows the blank.
std::string_view Word(std::string_view& rest) {
  const std::size_t blank = rest.find(' ');
  const std::string_view word = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return word;
}

bool ParseInt(std::string_view text, int& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseDirection(std::string_view text, int& direction) {
  if (text == "up") direction = 1;
  else if (text == "down") direction = -1;
  else return false;
  return true;
}

EventResult PickerEvent(TVorlaForm& form, bool isDate, std::string_view rest) {
  const std::string_view action = Word(rest);
  const std::string_view fieldName = Word(rest);
  const std::string_view argument = Word(rest);
  if (!rest.empty()) return EventResult::Unknown;
  int field = -1;
  const char* const names[2][3] = {{"hour", "minute", "second"}, {"day", "month", "year"}};
  for (int i = 0; i < 3; ++i) {
    if (fieldName == names[isDate ? 1 : 0][i]) field = i;
  }
  if (field < 0) return EventResult::Unknown;
  if (action == "step") {
    int direction = 0;
    if (!ParseDirection(argument, direction)) return EventResult::Unknown;
    if (isDate) {
      form.DatePicker.StepField(static_cast<widgets::DateField>(field), direction);
    } else {
      form.TimePicker.StepField(static_cast<widgets::TimeField>(field), direction);
    }
    return EventResult::Done;
  }
  if (action == "type") {
    int value = 0;
    if (!ParseInt(argument, value)) return EventResult::Unknown;
    // A value the field cannot hold is refused by the picker itself.
    if (isDate) {
      form.DatePicker.TypeField(static_cast<widgets::DateField>(field), value);
    } else {
      form.TimePicker.TypeField(static_cast<widgets::TimeField>(field), value);
    }
    return EventResult::Done;
  }
  return EventResult::Unknown;
}

}  // namespace

std::string StateJson(TVorlaForm& form, std::string_view event) {
  const CalcState& s = form.State;
  const auto date = form.DatePicker.Date();
  std::string dateText = std::to_string(static_cast<int>(date.year()));
  dateText = std::string(dateText.size() < 4 ? 4 - dateText.size() : 0, '0') + dateText + '-' +
             TwoDigits(static_cast<int>(static_cast<unsigned>(date.month()))) + '-' +
             TwoDigits(static_cast<int>(static_cast<unsigned>(date.day())));
  const std::string timeText = TwoDigits(form.TimePicker.Hour()) + ':' +
                               TwoDigits(form.TimePicker.Minute()) + ':' +
                               TwoDigits(form.TimePicker.Second());
  Json j;
  j["event"] = std::string(event);
  j["date"] = dateText;
  j["time"] = timeText;
  j["TableYear"] = s.TableYear;
  j["DataFileName"] = s.DataFileName;
  j["DayCount"] = s.Table.DayCount;
  j["TableFromData"] = s.TableFromData;
  j["loads"] = form.LoadCount;
  j["B0"] = s.B0;
  j["L0"] = s.L0;
  j["P"] = s.P;
  j["DiamMin"] = s.DiamMin;
  j["DiamSec"] = s.DiamSec;
  j["CarringtonRotation"] = s.CarringtonRotation;
  j["SpotX"] = s.SpotX;
  j["SpotY"] = s.SpotY;
  j["DiskDiameter"] = s.DiskDiameter;
  j["FlipSign"] = s.FlipSign;
  j["MirrorSign"] = s.MirrorSign;
  j["SpotLatitude"] = s.SpotLatitude;
  j["SpotLongitude"] = s.SpotLongitude;
  j["DateFormat"] = std::string(1, s.DateFormat);
  j["ShortLayout"] = LayoutJson(s.ShortLayout);
  j["LongLayout"] = LayoutJson(s.LongLayout);
  j["labels"] = Json{{"B0Label", form.B0Label.Caption()},
                     {"L0Label", form.L0Label.Caption()},
                     {"PLabel", form.PLabel.Caption()},
                     {"DiamLabel", form.DiamLabel.Caption()},
                     {"CRLabel", form.CRLabel.Caption()},
                     {"LatLabel", form.LatLabel.Caption()},
                     {"LongLabel", form.LongLabel.Caption()},
                     {"DiskDiamLabel", form.DiskDiamLabel.Caption()}};
  j["edits"] = Json{{"XCoordBox", EditJson(form.XCoordBox)},
                    {"YCoordBox", EditJson(form.YCoordBox)},
                    {"DiamBox", EditJson(form.DiamBox)}};
  Json menu = Json::object();
  for (const auto& [name, item] : form.MenuItems()) {
    menu[name] = Json{{"checked", item->Checked()}, {"enabled", item->Enabled()}};
  }
  j["menu"] = std::move(menu);
  j["controls"] = Json{
      {"DatePicker",
       Json{{"left", form.DatePicker.Left()},
            {"width", form.DatePicker.Width()},
            {"format", form.DatePicker.Format() == widgets::DateFormat::Long ? "long" : "short"}}},
      {"TimePicker", Json{{"left", form.TimePicker.Left()}, {"width", form.TimePicker.Width()}}},
      {"UTCaption", Json{{"left", form.UTCaption.Left()}, {"width", form.UTCaption.Width()}}}};
  // Script text need not be UTF-8; undecodable bytes become U+FFFD.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

EventResult ApplyEvent(TVorlaForm& form, std::string_view line) {
  if (line.empty() || line.front() == '#') return EventResult::Skipped;
  std::string_view rest = line;
  const std::string_view verb = Word(rest);
  if (verb == "date" || verb == "time") return PickerEvent(form, verb == "date", rest);
  if (verb == "edit") {
    const std::string_view name = Word(rest);
    widgets::EditBox* box = name == "XCoordBox"   ? &form.XCoordBox
                            : name == "YCoordBox" ? &form.YCoordBox
                            : name == "DiamBox"   ? &form.DiamBox
                                                  : nullptr;
    if (box == nullptr) return EventResult::Unknown;
    // The user cannot type into a read-only box.
    if (!box->ReadOnly()) box->SetText(rest);
    return EventResult::Done;
  }
  if (verb == "menu") {
    for (const auto& [name, item] : form.MenuItems()) {
      if (rest == name) {
        item->Click();  // a disabled item does nothing
        return EventResult::Done;
      }
    }
    return EventResult::Unknown;
  }
  if (verb == "close" && rest.empty()) {
    // The window's close button: through the view's hook when there is one,
    // else FormClose at once (the same path as Exit).
    form.ExitClick();
    return EventResult::Closed;
  }
  return EventResult::Unknown;
}

int RunSession(std::istream& script, std::ostream& out, std::ostream& err,
               const SessionOptions& options) {
  TVorlaForm form;
  form.Directory = options.Directory;
  if (options.Today) {
    const auto today = *options.Today;
    form.Today = [today] { return today; };
  }
  bool closed = false;
  form.CloseWindow = [&form, &closed] {
    if (closed) return;
    closed = true;
    form.FormClose();
  };
  form.FormCreate();
  out << StateJson(form, "start") << '\n';

  std::string line;
  std::int64_t number = 0;
  std::int64_t known = 0, unknown = 0;
  while (out && !closed && std::getline(script, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const EventResult result = ApplyEvent(form, line);
    if (result == EventResult::Skipped) continue;
    if (result == EventResult::Unknown) {
      ++unknown;
      err << "vorla-calc: session: line " << number << ": unknown event: " << line << '\n';
      continue;
    }
    ++known;
    out << StateJson(form, line) << '\n';
  }
  out.flush();
  if (!out) return kExitOutputLost;
  if (ReadFailed(script)) {
    err << "vorla-calc: session: cannot read the script" << FailureReason(script) << '\n';
    return kExitUsage;
  }
  if (unknown > 0 && known == 0) {
    err << "vorla-calc: session: no known event in the script\n";
    return kExitUsage;
  }
  return kExitDone;
}

}  // namespace vorla::cli
