/*
 * Picks the kTagTypes entry for markup at a "<" by narrowing the candidate openers one byte at a
 * time.
 */
#include "xmldoc/xml_tag_type.h"

ZENO_XMLDOC_BEGIN

std::size_t DetectTagType(std::string_view markup) {
    constexpr std::size_t kPlainElement = kTagTypes.size() - 1;
    // Every opener but the plain "<" continues with "!", "?" or "/".
    if (markup.size() < 2 || (markup[1] != '!' && markup[1] != '?' && markup[1] != '/')) {
        return kPlainElement;
    }
    std::array<bool, kTagTypes.size()> candidate{};
    candidate.fill(true);
    std::size_t answer = kPlainElement;
    // Starts at 1, since every opener shares the "<". answer moves on whenever an opener ends at
    // n, so a longer match overrides a shorter one. For "<?xml-s", "<?" ends at n = 1 and "<?xml"
    // at n = 4.
    for (std::size_t n = 1; n < markup.size(); ++n) {
        bool matched = false;
        for (std::size_t e = 0; e < kTagTypes.size(); ++e) {
            if (!candidate[e]) continue;
            const std::string_view opener = kTagTypes[e].opener;
            if (opener.size() <= n) continue;  // too short: stays, but does not match
            if (opener[n] != markup[n]) {
                candidate[e] = false;
                continue;
            }
            matched = true;
            if (n + 1 == opener.size()) answer = e;
        }
        // Stops once no opener longer than n still matches.
        if (!matched) break;
    }
    return answer;
}

ZENO_XMLDOC_END
