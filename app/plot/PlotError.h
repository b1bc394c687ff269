#pragma once

#include "kvMath/core/Exception.h"

#include <string>

namespace kv {

// An error that ended a plot at one of its points: the message is the
// engine's own, unchanged; the place says where it arose, as
// «in "Y" at C = 12.5», or «at C = 12.5» for the plotter's own arithmetic.
class EPlotError : public Exception {
public:
    EPlotError(const std::string& message, std::string place) : Exception(message), FPlace(std::move(place)) {}
    const std::string& Place() const { return FPlace; }

private:
    std::string FPlace;
};

// The place of a point: the equation's name (none for the plotter's own
// arithmetic) and the counter's value in the general number format.
std::string PlotPlace(const std::string& equation, long double counter);

} // namespace kv
