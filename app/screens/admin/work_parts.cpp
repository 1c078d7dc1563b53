#include "screens/admin/work_parts.h"

#include "core/content_types.h"
#include "core/json.h"
#include "core/tasks.h"
#include "widgets/flow_layout.h"
#include "widgets/net_image.h"
#include "widgets/photo_viewer.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

// "Static 3" in the type's chart colour, read when painted so a theme switch recolours it.
class TypeCount : public QWidget {
public:
    TypeCount(const QString &text, int slot, QWidget *parent) : QWidget(parent), m_text(text), m_slot(slot)
    {
        setObjectName(QStringLiteral("qv_type_count"));
        QFont f = ThemeX::t().labelMedium.font;
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setAccessibleName(text);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(ThemeX::c().chart.at(std::size_t(m_slot)));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    int m_slot;
};

} // namespace

namespace WorkParts {

QWidget *typeCounts(const JsonValue &counts, const QString &rowName, QWidget *parent)
{
    const QStringList &keys = ContentTypes::keys();
    QWidget *row = nullptr;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const qint64 n = Json::i(counts, keys.at(k).toStdString());
        if (n <= 0)
            continue;
        if (!row) {
            row = new QWidget(parent);
            row->setObjectName(rowName);
            new FlowLayout(row, FlowLayout::left, 12, 4);
        }
        row->layout()->addWidget(new TypeCount(ContentTypes::shortLabels().at(k) + QLatin1Char(' ') + QString::number(n), int(k), row));
    }
    return row;
}

QWidget *promoLine(const JsonValue &counts, const QString &name, QWidget *parent)
{
    if (Json::i(counts, "promotions") <= 0)
        return nullptr;
    return new TextLabel(QStringLiteral("Promotions: ") + ContentTypes::promoText(counts),
                       Text::style(ThemeX::t().bodySmall).secondary().named(name), parent);
}

QWidget *photoRow(const QStringList &urls, int side, qreal radius, const QString &rowName, const QString &thumbName,
                  const QString &accessiblePrefix, QWidget *parent)
{
    if (urls.isEmpty())
        return nullptr;
    auto *tiles = new QWidget(parent);
    tiles->setObjectName(rowName);
    auto *flow = new FlowLayout(tiles, FlowLayout::left, 8, 8);
    for (int i = 0; i < urls.size(); ++i) {
        QPointer<QWidget> context(tiles);
        flow->addWidget(photoThumb(urls.at(i), side, thumbName, accessiblePrefix + QString::number(i + 1),
                                   [context, urls, i] {
                                       if (context)
                                           startDetached(showPhotos(context, urls, i), QStringLiteral("Photos: "));
                                   },
                                   tiles, radius));
    }
    return tiles;
}

} // namespace WorkParts
