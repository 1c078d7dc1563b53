#pragma once
#include "core/json_value.h"

// Readers of one employee as the administrators' screens get it from GET /admin/employees
// and the employee's profile.

// Whether the account is active: true, 1 or "1"; anything else (false, 0, missing) is not.
bool isActiveEmployee(const JsonValue &record);
