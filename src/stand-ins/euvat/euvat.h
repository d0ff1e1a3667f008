/* The EU VAT-number library (libeuvat.so): one call, eu_vat, that tells whether a text is a
 * well-formed VAT identification number of an EU member state. No network: the format of each
 * member state and, where the state publishes one, its check-digit rule.
 *
 * The program loads the library at run time (dlopen) from the program folder and looks eu_vat
 * up by name; EuVatFn is the pointer type for that.
 *
 * Arguments, in this order:
 *   country  the two-letter VAT country code: AT BE BG CY CZ DE DK EE EL ES FI FR HR HU IE IT LT
 *            LU LV MT NL PL PT RO SE SI SK (Greece is EL; its ISO code GR is taken as EL). Empty:
 *            the number begins with the code.
 *   number   the number without the country code ("12345676" for HU). The code in front is
 *            taken as well ("HU12345676"). Spaces, "-" and "." between the characters are
 *            ignored.
 * Letters may be upper or lower case. A NULL argument, an unknown country or a text longer than
 * 1024 bytes is not valid.
 *
 * Returns 1 when the number is valid, 0 otherwise.
 */
#ifndef ZENO_EUVAT_H
#define ZENO_EUVAT_H

#if defined(EUVAT_BUILDING)
#define EUVAT_API __attribute__((visibility("default")))
#else
#define EUVAT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

EUVAT_API int eu_vat(const char* country, const char* number);

typedef int (*EuVatFn)(const char*, const char*);

#ifdef __cplusplus
}
#endif

#endif /* ZENO_EUVAT_H */
