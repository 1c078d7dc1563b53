/*
 * Leaves the reading of `is_active` to Json::b, missing field included.
 */
#include "screens/admin/employee_record.h"

#include "core/json.h"

bool isActiveEmployee(const JsonValue &record) { return Json::b(record, "is_active"); }
