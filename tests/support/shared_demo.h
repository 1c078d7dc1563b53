#pragma once
// For suites that link the stand-in: one demo company per clock and head count for the whole
// suite. Building the company is most of a stand-in's start (seconds under the sanitizers), and
// a suite that renders every size and theme from it starts one per case.
#include "demo_data.h"

#include <QDateTime>
#include <map>
#include <utility>

inline Demo::Data sharedDemo(const QDateTime &now, int people)
{
    static std::map<std::pair<qint64, int>, Demo::Data> built;
    const auto key = std::make_pair(now.toMSecsSinceEpoch(), people);
    auto it = built.find(key);
    if (it == built.end())
        it = built.emplace(key, Demo::build(now, people)).first;
    return it->second;
}
