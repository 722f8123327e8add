// Enumerations the skin units share.
#pragma once

namespace kw {

// Where a bound label sits beside its control.
enum class TsCaptionLayout { sclLeft, sclTopLeft, sclTopCenter, sclTopRight };
using enum TsCaptionLayout;

}  // namespace kw
