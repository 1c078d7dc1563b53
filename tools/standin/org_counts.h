#pragma once
// Head counts of the company's departments and designations, shared by the list the forms
// read and the writes that keep it.
#include "standin_json.h"

// The people, active or not, whose `key` ("department" or "designation") is `name`; none for
// a blank name. Erased accounts do not count.
int peopleWith(const JsonValue &users, const char *key, const QString &name);
// Entries of an org list, each with `people` added.
JsonValue counted(const JsonValue &entries, const JsonValue &users, const char *key);
