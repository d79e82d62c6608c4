// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test every edit-box text passes before it is read as a number.

#include <optional>
#include <string>
#include <string_view>

namespace vorla {

// True when `text` is a plain decimal number: not empty; an optional leading
// "-" that must be followed by at least one character; otherwise only digits
// and at most one point. No blanks, no "+", no exponent, no comma.
bool IsNumberText(std::string_view text);

// The value of a text that IsNumberText accepts (digits missing before or
// after the point count as none: "5." is 5, ".5" is 0.5, "." and "-." are 0);
// no value for any other text.
std::optional<double> NumberTextValue(std::string_view text);

// The text of a number as C's "%.<digits>g" writes it in the C locale,
// whatever the user's locale: a point for the decimal separator, never a
// comma, no digit grouping.
std::string NumberToText(double value, int significantDigits);

}  // namespace vorla
