// The check-digit rules of Hungarian identifiers as plain functions on Windows-1250 text: tax
// numbers and tax identifiers, bank-account groups, excise and registration numbers, barcodes.
// The built-in functions (jóadószám, jószámlaszám, …) and the taxpayer register call the same
// rules; each takes the bare text (no dashes, no blanks) and answers whether it passes, with no
// exception for an empty text. Remainders are taken in 0..9 (mathematical modulo) even when a
// weighted sum comes out negative.
#pragma once

#include <string_view>

namespace zeno::calc {

// Ten digits starting with "8", the last the weighted sum of the others modulo 11.
bool isValidTaxIdentifier(std::string_view id);
// Eleven digits: tax number (ninth digit 1–4) or group identifier (ninth digit 5).
bool isValidTaxNumber(std::string_view number);
bool isValidGroupIdentifier(std::string_view number);
// One group of an account number, not all zeros: its last digit checks the ones before it with
// weights 9, 7, 3, 1. A whole account is an 8-digit group followed by an 8- or 16-digit one.
bool isValidAccountGroup(std::string_view number);
// Excise numbers of 13 or 14 characters, and the newer 14-character form (upper case).
bool isValidVpopNumber(std::string_view number);
bool isValidNewVpopNumber(std::string_view upper);
bool isValidBarcode(std::string_view code);
bool isValidTaj(std::string_view number);
// Ten digits, the last 9 − (weighted sum mod 10): registration numbers and producer identifiers.
bool isValidRegistrationNumber(std::string_view number);
// "HU0" and nine digits, upper case.
bool isValidVpid(std::string_view upper);
bool isValidGln(std::string_view number);

}  // namespace zeno::calc
