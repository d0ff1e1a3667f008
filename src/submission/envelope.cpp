/*
 * Builds the envelope as a list of Windows-1250 lines, passing each value through escapeXmlText,
 * and only at the end transcodes each line with toIso88592 and ends it with CR LF. The mode in
 * EnvelopeSettings picks the recipient, the parameter list and the key file. Authority mode uses
 * fixed values and the form's tax data, while general-organisation mode takes them from
 * GeneralEnvelope. Checks run in header order, and the first refusal returns its message before
 * any byte is produced, so WriteEnvelope then writes nothing.
 */
#include "submission/envelope.h"

#include <array>
#include <cstdio>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "submission/mailbox.h"

namespace fs = std::filesystem;

namespace zeno::submission {

namespace {

// The code points of ISO-8859-2's bytes 0xA0–0xBF; from 0xC0 on it agrees with Windows-1250.
constexpr std::array<char32_t, 32> kIso88592A0 = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E,
    0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E,
    0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C};

// One header element at two-space indent. Only the value is escaped, because every caller passes a
// literal element name.
std::string line(std::string_view element, const std::string& value) {
    return "  <zeno:" + std::string(element) + ">" + escapeXmlText(value) +
           "</zeno:" + std::string(element) + ">";
}

// Both name and value are escaped, since in general-organisation mode the names come from the
// package description and not from literals.
std::string parameterLine(const std::string& name, const std::string& value) {
    return "    <zeno:Parameter Nev=\"" + escapeXmlText(name) + "\" Ertek=\"" +
           escapeXmlText(value) + "\"/>";
}

// Converts the UTF-8 message to Windows-1250 only when a message slot was given, and always
// returns false so callers can write "return refuse(...)".
bool refuse(std::string* error, std::string_view utf8) {
    if (error) *error = text::W(utf8);
    return false;
}

// The key text with CR LF line ends and no final break.
std::string keyLines(const std::string& key) {
    // A separator goes only between lines, so lines "A" and "B" give "A\r\nB". The break after the
    // last line comes from the joining loop in envelopeBytes.
    std::string lines;
    for (const std::string& keyLine : splitLines(key)) {
        if (!lines.empty()) lines += "\r\n";
        lines += keyLine;
    }
    return lines;
}

}  // namespace

// Works byte by byte and leaves the apostrophe and every other byte as it is. It runs before
// toIso88592, so the "&#n;" references added there are never escaped a second time.
std::string escapeXmlText(std::string_view cp1250) {
    std::string escaped;
    for (char c : cp1250) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Bytes below 0x80 and from 0xC0 up are copied unchanged. Each byte in 0x80–0xBF is decoded as
// Windows-1250 and its code point is searched for in the table. A hit at index 3 becomes byte
// 0xA3. A miss such as code point 0x2026 becomes "&#8230;", written in decimal.
std::string toIso88592(std::string_view cp1250) {
    std::string iso;
    for (unsigned char byte : cp1250) {
        if (byte < 0x80 || byte >= 0xC0) {
            iso += static_cast<char>(byte);
            continue;
        }
        const char32_t codePoint = text::toUnicode(byte);
        std::size_t at = 0;
        while (at < kIso88592A0.size() && kIso88592A0[at] != codePoint) ++at;
        if (at < kIso88592A0.size()) {
            // The index is below 32, so the result stays within 0xA0–0xBF.
            iso += static_cast<char>(0xA0 + at);
        } else {
            iso += "&#" + std::to_string(static_cast<unsigned long>(codePoint)) + ";";
        }
    }
    return iso;
}

std::string percentEncode(std::string_view cp1250) {
    // Built once, in Windows-1250, so each accented letter is a single byte that find can match
    // against one input byte.
    static const std::string kKept = text::W("*-./:@_ÁÉÍÓŐÖÚŰÜáéíóőöúűü");
    std::string encoded;
    for (char c : cp1250) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z') || kKept.find(c) != std::string::npos) {
            encoded += c;
        } else {
            char hex[4];
            // Lowercase hex, for example a backslash (0x5C) becomes "%5c". The buffer holds the
            // percent sign, two digits and the terminator.
            std::snprintf(hex, sizeof hex, "%%%02x", byte);
            encoded += hex;
        }
    }
    return encoded;
}

// The order of the pushes is the envelope's line order. On a refusal `bytes` is left as the caller
// passed it, because it is cleared only once every check has passed.
bool envelopeBytes(const EnvelopeSettings& settings, const EnvelopeInput& input, std::string& bytes,
                   std::string* error) {
    const EnvelopeParameters& p = input.parameters;
    std::vector<std::string> lines = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>",
        "<zeno:Boritek xmlns:zeno='" + escapeXmlText(settings.namespaceUri) + "'>",
        "<zeno:Fejlec>"};
    // Authority mode always addresses the fixed recipient. General-organisation mode refuses an
    // empty recipient.
    if (settings.authorityMode) {
        lines.push_back(line("Cimzett", "TORV"));
    } else {
        if (input.general.recipient.empty())
            return refuse(error, "A nyomtatványinformációk között a KRcimzett nincs megadva");
        lines.push_back(line("Cimzett", input.general.recipient));
    }
    lines.push_back(line("DokTipusAzonosito", p.formId));
    // The description carries the same form identifier as the identifier element.
    lines.push_back(line("DokTipusLeiras", p.formId));
    lines.push_back(line("DokTipusVerzio", p.formVersion));
    // Only the file name is written, never its folder.
    lines.push_back(line("FileNev", files::textFromPath(input.packagedFile.filename())));
    lines.push_back(line("Megjegyzes", p.remark));
    lines.push_back("  <zeno:ParameterLista>");
    if (settings.authorityMode) {
        // At least one of the two tax identifiers is required. Each is written only when present,
        // while the period and previous-return parameters are written even when empty.
        if (p.taxNumber.empty() && p.taxId.empty())
            return refuse(error, "Sem az adószám, sem az adóazonosító jel nincs megadva!");
        lines.push_back(parameterLine("idoszaktol", p.periodFrom));
        lines.push_back(parameterLine("idoszakig", p.periodTo));
        if (!p.taxNumber.empty()) lines.push_back(parameterLine("adoszam", p.taxNumber));
        if (!p.taxId.empty()) lines.push_back(parameterLine("adoazonosito", p.taxId));
        lines.push_back(parameterLine("elozmeny", p.previousReturn));
    } else {
        // Written in the vector's order, with duplicates kept.
        for (const auto& [name, value] : input.general.parameters)
            lines.push_back(parameterLine(name, value));
    }
    lines.push_back(parameterLine("zenoverzio", settings.programVersion));
    lines.push_back("  </zeno:ParameterLista>");
    if (input.attachmentPackage) {
        std::string uriPath = files::textFromPath(*input.attachmentPackage);
        if (!uriPath.empty() && uriPath.front() == '/') uriPath.erase(0, 1);
        lines.push_back("  <zeno:CsatolmanyInfo Azonosito=\"1\">");
        lines.push_back("     <zeno:FileNev>" +
                        escapeXmlText(files::textFromPath(input.attachmentPackage->filename())) +
                        "</zeno:FileNev>");
        lines.push_back("     <zeno:URI>file:///" + percentEncode(uriPath) + "</zeno:URI>");
        lines.push_back("  </zeno:CsatolmanyInfo>");
    }
    lines.push_back("</zeno:Fejlec>");
    // Checked after the header is built but before the key is read, and only in authority mode.
    if (settings.authorityMode && !settings.packageAccepted) {
        return refuse(error,
                      "Hiba történt a KR boríték létrehozásakor.\rA nyomtatvány működéséhez "
                      "szükséges file-ok nem találhatók vagy\rnem használhatók a választott "
                      "szervezetnél!\rKérjük telepítse újra a nyomtatványt a telepítőkészlet "
                      "használatával!\r(A kitöltő program indulása után csak a választott "
                      "szervezethez tartozó nyomtatványok használhatók.)");
    }
    const fs::path keyFile =
        settings.authorityMode ? settings.authorityKeyFile : input.general.keyFile;
    // An empty key path counts as a failed read without touching the file system, so both cases
    // end in the same message.
    const ReadValue<std::string> key =
        keyFile.empty() ? ReadValue<std::string>::failure({}) : files::readFile(keyFile);
    if (!key.ok) return refuse(error, "A nyilvános kulcs nem található!");
    lines.push_back("<zeno:CimzettNyilvanosKulcs>");
    lines.push_back(keyLines(key.value));
    lines.push_back("</zeno:CimzettNyilvanosKulcs>");
    lines.push_back("</zeno:Boritek>");
    bytes.clear();
    // Every line, the last one included, is transcoded separately and gets CR LF.
    for (const std::string& each : lines) bytes += toIso88592(each) + "\r\n";
    return true;
}

bool WriteEnvelope(const EnvelopeSettings& settings, const EnvelopeInput& input,
                   const fs::path& envelope, std::string* error) {
    std::string bytes;
    if (!envelopeBytes(settings, input, bytes, error)) return false;
    return files::writeFileAtomic(envelope, bytes, error);
}

}  // namespace zeno::submission
