#pragma once

#include "app/document/ErrorText.h"

#include <string>

namespace kv {

// An error that ended a plot at one of its points, as «in "Y" at C = 12.5»,
// or «at C = 12.5» for the plotter's own arithmetic, or in its set-up, as
// «in Resolution: ...».
class EPlotError : public EPlacedError {
public:
    using EPlacedError::EPlacedError;
};

// The place of a point: the equation's name (none for the plotter's own
// arithmetic) and the counter's value in the general number format.
std::string PlotPlace(const std::string& equation, long double counter);

} // namespace kv
