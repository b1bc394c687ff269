#pragma once

// The module a host includes: the evaluator component with its registries,
// equations, bare expressions and errors, and the seed of Rand's sequence.
#include "kvMath/core/RandomSeed.h"
#include "kvMath/core/Complex.h"
#include "kvMath/core/Exception.h"
#include "kvMath/equation/Equation.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/evaluator/Expression.h"
#include "kvMath/registry/Registries.h"
#include "kvMath/Version.h"
