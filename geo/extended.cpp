#include "extended.h"

namespace geo::detail {

void Fail(const char* text) { throw RunError(text); }

void CheckStore(Ext value) {
    if (std::isnan(value)) Fail(kInvalidOperation);
    if (std::isfinite(value)) Fail(kFloatOverflow);
}

}  // namespace geo::detail
