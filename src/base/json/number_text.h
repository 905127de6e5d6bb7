// Numbers as text: the ECMAScript form of the JSON writers and the shortest general form of YAML.
#pragma once

#include <string>

namespace quarn::base {

/// The number as ECMAScript converts it to text: shortest digits that read back to the same
/// double, plain notation for 1e-6 <= |x| < 1e21, else exponent form (1e+21, 1.5e-7);
/// -0 gives "0"; integral values have no fraction. Non-finite values give "NaN",
/// "Infinity" or "-Infinity".
[[nodiscard]] std::string FormatNumberECMA(double x);
/// The number in shortest general floating form: shortest round-trip digits, plain while
/// the decimal exponent is from -4 to 5, else exponent form with a sign and at least two
/// exponent digits (1e+06, 1.7e+12, 1e-05). Non-finite values give "NaN", "+Inf", "-Inf".
[[nodiscard]] std::string FormatNumberG(double x);

}  // namespace quarn::base
