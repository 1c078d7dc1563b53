/*
 * Derives a page's address from the service's: "x/api/" with "terms.php" gives "x/terms.php".
 */
#include "core/legal.h"

namespace Legal {

QString url(const QString &base, const QString &page)
{
    QString root = base;
    if (root.endsWith(QLatin1String("/api/")))
        root.chop(5);
    else if (root.endsWith(QLatin1String("/api")))
        root.chop(4);
    return root + QLatin1Char('/') + page;
}

} // namespace Legal
