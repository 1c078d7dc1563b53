#pragma once
// Web-service records keep the server's key order and tell 5 from 5.0, which Qt's JSON
// cannot; every record in the app is this type.
#include <nlohmann/json.hpp>

using JsonValue = nlohmann::ordered_json;
