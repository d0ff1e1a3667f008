// The form families of the monthly employer returns: one main form (identifier ending in "A")
// and its sub-form (ending in "M"), one sub-form data file per employee. The table names, per
// family, the period and tax-number rules of the pairing, the fields (by _DID) that hold the key
// values of either form, the fields locked while paired and those the form-data XML reads its
// taxpayer, employee and period from. The pairing, the XML writer, the XML check, group copy and
// listing all read this one table; identifiers outside it belong to no family.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeno::submission {

// How a sub-form's period must relate to the main form's.
enum class PeriodRule { Within, Equal };

// Which of the main form's identity values must be filled before pairing.
enum class TaxNumberRule { TaxNumberOrTaxId, TaxNumber, None };

// Field numbers (_DID); 0 where the form has no such field (its value reads as empty).
struct IdentityFields {
    std::uint16_t name = 0;
    std::uint16_t taxNumber = 0;
    std::uint16_t taxId = 0;
    std::uint16_t periodStart = 0;
    std::uint16_t periodEnd = 0;
    std::uint16_t correction = 0;
    std::uint16_t employeeName = 0;   // sub-forms only
    std::uint16_t employeeTaxId = 0;  // sub-forms only
};

struct FormFamily {
    const char* mainId;
    const char* subId;
    PeriodRule periodRule;
    TaxNumberRule taxNumberRule;
    IdentityFields mainKeys;  // read from the open main form
    IdentityFields subKeys;   // read from a sub-form data file's static values
    std::vector<std::uint16_t> mainLocks;
    std::vector<std::uint16_t> subLocks;
    IdentityFields mainXml;  // the form-data XML's taxpayer and period of the main form
    IdentityFields subXml;   // ... and of the sub-form (with the employee)
    std::uint16_t privateEmployerFlag = 0;  // on the main form; 0: the family has none
    // The "06081K" forms carry no taxpayer tax identifier in the XML.
    bool taxIdInXml = true;
};

// Every family, in the order of the table.
const std::vector<FormFamily>& formFamilies();

// The family whose main form or sub-form is `formId` (exact identifier), or null.
const FormFamily* familyOf(std::string_view formId);

bool IsPairingMainForm(std::string_view formId);
bool IsPairingSubForm(std::string_view formId);
// The sub-form of a main form and back; "" outside the families.
std::string SubFormIdOf(std::string_view mainId);
std::string MainFormIdOf(std::string_view subId);

// Characters 1-4, 5-6 and 7-8 of each text as year, month and day: true only when all four are
// valid dates, mainStart <= subStart and mainEnd >= subEnd.
bool PeriodWithin(std::string_view mainStart, std::string_view mainEnd, std::string_view subStart,
                  std::string_view subEnd);

// Whether a check-box field's value marks the box: "X" in either case, blanks around it
// ignored. The XML writer's private-employer flag and the XML check share this test.
bool isBoxMarked(std::string_view value);

}  // namespace zeno::submission
