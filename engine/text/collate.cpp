/*
 * Orders UTF-8 texts by ICU's root collator and falls back to their bytes when there is no
 * collator, the comparison fails or the texts rank equal. Each thread makes its collator at its
 * first comparison, and collate_sort reaches it through collate_less and collate_compare.
 */
#include "engine/text/collate.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace engine::text {

namespace {

// One collator per thread: creating one is costly, and a collator is not to be shared between
// threads without care.
const icu::Collator* root_collator() {
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    // A failed creation leaves null for the rest of the thread's life: the initialiser runs once,
    // so comparisons there go by bytes alone.
    if (U_FAILURE(status)) c.reset();
    return c;
  }();
  return collator.get();
}

}  // namespace

int collate_compare(std::string_view a, std::string_view b) {
  if (const icu::Collator* c = root_collator()) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = c->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                                        icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  }
  int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

void collate_sort(std::vector<std::string>& texts) {
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return collate_less(a, b); });
}

}  // namespace engine::text
