#pragma once

namespace kv {

// The inverse functions of complex arguments in the forms that keep every
// digit (Hull, Fairgrieve and Tang's for asin and acos, Kahan's for atanh),
// on the first quadrant: x, y ≥ 0. The callers give the parts their signs.
struct TInverseParts {
    long double Real;
    long double Imag;
};

// The real part of asin(x + iy), or of acos(x + iy) where cosine, and the
// magnitude of the imaginary part, which both share. No fault for finite
// arguments.
TInverseParts ArcsineParts(long double x, long double y, bool cosine);

// atanh(x + iy). atanh(1) is the division by zero of the logarithm of 0;
// nothing else faults for finite arguments.
TInverseParts ArtanhParts(long double x, long double y);

} // namespace kv
