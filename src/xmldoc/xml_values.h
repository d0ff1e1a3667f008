// Typed values kept as element text: integers (a "$" prefix marks hexadecimal), reals, logical
// values and dates with times. Always "." as the decimal separator, whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xmldoc/xml_namespace.h"

ZENO_XMLDOC_BEGIN

struct XmlDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool HasTimeOfDay() const {
        return hour != 0 || minute != 0 || second != 0 || millisecond != 0;
    }
    friend bool operator==(const XmlDateTime&, const XmlDateTime&) = default;
};

// The whole text as a 32-bit integer: optional sign, then decimal digits or "$" and hexadecimal
// digits (which may fill all 32 bits, so "$FFFFFFFF" is -1).
std::optional<int> XmlToInteger(std::string_view text);

// The first "," becomes "." and the text (blanks around it allowed) is read as a real.
std::optional<double> XmlToFloat(std::string_view text);

// Empty: none; "TRUE" or a first letter T or Y: true; "FALSE" or a first letter F or N: false
// (case-insensitive); anything else: none.
std::optional<bool> XmlToBool(std::string_view text);

// Characters 1-4 year, 6-7 month, 9-10 day; when the text is longer than 16 characters also
// 12-13 hour, 15-16 minute, 18-19 second and 21-23 milliseconds (seconds and milliseconds count
// 0 when they are not numbers). None when a part is not a number or the date or time does not
// exist.
std::optional<XmlDateTime> XmlToDateTime(std::string_view text);

// "yyyy-mm-dd" for a value without time of day, else "yyyy-mm-ddThh:nn:ss.zzzZ".
std::string XmlFromDateTime(const XmlDateTime& value);
// General format with up to 15 significant digits.
std::string XmlFromFloat(double value);
// "$" and upper-case hexadecimal, zero-padded to `digits`.
std::string XmlFromHex(int value, int digits);

ZENO_XMLDOC_END
