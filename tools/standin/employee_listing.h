#pragma once
// One person as the administrators' employee list shows them, shared by the list and the
// writes that answer with the written record.
#include "standin_state.h"

#include <QDate>

// Every key of an employee record (null where the user has no value), today's status, and
// nothing of the sign-in (no password, no must-change flag, no push state).
JsonValue employeeListing(const StandinState &state, const JsonValue &user, const QDate &today);
