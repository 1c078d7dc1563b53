/*
 * Sets a flag property on an owner for a mark's lifetime; an owner destroyed first is left alone.
 */
#include "widgets/action.h"

namespace Action {

Mark::Mark(QObject &owner, const char *flag) : m_owner(&owner), m_flag(flag) { owner.setProperty(flag, true); }

Mark::~Mark()
{
    if (m_owner)
        m_owner->setProperty(m_flag, false);
}

bool Mark::isSet(const QObject &owner, const char *flag) { return owner.property(flag).toBool(); }

} // namespace Action
