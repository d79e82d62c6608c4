// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Observations with groups and features for the log's tests.

#include <string>

#include "obslog/records.h"

namespace vorla::obslog::test {

// An observation from an image with `groups` groups of `perGroup` features
// each; `tag` makes its SHA-256 and instant its own.
inline ObservationRecord SampleObservation(int tag, int groups = 3, int perGroup = 4) {
  ObservationRecord o;
  o.Date = "2024-05-" + std::string(tag % 28 + 1 < 10 ? "0" : "") + std::to_string(tag % 28 + 1);
  o.Time = "10:" + std::string(tag % 60 < 10 ? "0" : "") + std::to_string(tag % 60) + ":00";
  o.Observer = "Observer \"Q\", Ltd";  // a quote and a comma for the CSV
  o.Instrument = "80/400 refractor";
  o.Seeing = 1 + tag % 5;
  o.K = 0.6;
  o.Source = kSourceImage;
  o.SourceFile = "sun-" + std::to_string(tag) + ".jpg";
  o.SourceSize = 1000 + tag;
  o.SourceSha256 = std::string(56, 'a') + std::to_string(10000000 + tag);
  o.CentreX = 1024.25;
  o.CentreY = 1023.5;
  o.Radius = 950.125;
  o.North = 0.1;
  o.East = "left";
  for (int g = 1; g <= groups; ++g) {
    GroupRecord r;
    r.Number = g;
    r.Noaa = 13660 + g;
    r.Label = std::string(1, static_cast<char>('A' + g - 1));
    r.Class = "Dai";
    r.Latitude = g % 2 ? 12.5 + g : -8.25 - g;
    r.Longitude = 100.0 / 3 + g;
    r.Cmd = -20.0 + g;
    r.Area = 120.0 * g;
    r.Spots = perGroup;
    o.GroupList.push_back(r);
    for (int f = 1; f <= perGroup; ++f) {
      FeatureRecord p;
      p.Number = static_cast<int>(o.Features.size()) + 1;
      p.Group = g;
      p.X = 500.0 + 0.1 * p.Number;
      p.Y = 600.0 - 1.0 / 3 * p.Number;
      p.Latitude = *r.Latitude + 0.01 * f;
      p.Longitude = *r.Longitude;
      p.Cmd = *r.Cmd;
      p.Mu = 0.875;
      p.Area = 7.5;
      p.Umbrae = f % 2;
      p.Note = f == 1 ? "leader,\nsplit" : "";
      o.Features.push_back(p);
    }
  }
  o.Groups = groups;
  o.Spots = groups * perGroup;
  CountHemispheres(o);
  return o;
}

}  // namespace vorla::obslog::test
