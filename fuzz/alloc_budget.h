// The memory budget of one fuzz input (alloc_budget.cpp).
#pragma once

#include <cstddef>

namespace fuzz {

// Bytes the program may hold through operator new at any time.
constexpr size_t kAllocBudget = size_t{64} << 20;

// Clears the refusal mark; call before the calls of one input.
void budget_reset();

// Whether operator new refused a request since the last reset.
bool budget_refused();

}  // namespace fuzz
