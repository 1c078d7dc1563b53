/*
 * Turns the calendar items of a day into a column of tinted boxes. DayBanners compares the new
 * items with the ones it holds and, when they differ, clears its column and adds a DayBanner and a
 * spacer for each item. A DayBanner fixes its tone and icon in its constructor, then draws the box
 * in the tone's background while its labels take the foreground through style sheets;
 * applyColors() refreshes both when the palette or style changes.
 */
#include "screens/employee/day_banner.h"

#include "core/day_records.h"
#include "core/json.h"
#include "widgets/layout.h"
#include "widgets/theme.h"
#include "widgets/icons.h"
#include "widgets/text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DayBanner::DayBanner(const JsonValue &item, QWidget *parent) : QWidget(parent)
{
    const QString kind = Json::s(item, "kind");
    if (kind == QLatin1String("holiday")) {
        m_tone = Tone::bad;
        m_icon = Icons::beachAccess;
    } else if (kind == QLatin1String("event")) {
        m_tone = Tone::info;
        m_icon = Icons::event;
    } else if (kind == QLatin1String("working_day")) {
        m_tone = Tone::good;
        m_icon = Icons::work;
    } else {
        // A kind that matches none of these still gives a banner, in the muted tone with a
        // calendar icon.
        m_tone = Tone::mute;
        m_icon = Icons::calendarToday;
    }
    setObjectName(QStringLiteral("qv_day_banner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    m_glyph = Icons::label(m_icon, 22, this);
    row->addWidget(m_glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new TextLabel(Json::s(item, "title"), Text::style(ThemeX::t().bodyMedium).weight(600), this);
    texts->addWidget(m_title);
    if (DayRecords::present(item, "description")) {
        Text::Look small = Text::style(ThemeX::t().bodyMedium);
        small.font.setPointSizeF(12.5 * 0.75);
        m_description = new TextLabel(Json::s(item, "description"), small, this);
        texts->addWidget(m_description);
    }
    row->addLayout(texts, 1);
    applyColors();
}

QString DayBanner::title() const { return m_title->text(); }

QString DayBanner::description() const { return m_description ? m_description->text() : QString(); }

void DayBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toneColors(m_tone).background);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

void DayBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
    QWidget::changeEvent(event);
}

void DayBanner::applyColors()
{
    // The tone's colour is not one of the style sheet's text roles.
    const QString css = QStringLiteral("color: %1;").arg(toneColors(m_tone).foreground.name(QColor::HexArgb));
    // m_description is null for an item without one. An unchanged sheet is not set again, because
    // setStyleSheet() makes Qt restyle the label.
    for (QLabel *label : {m_glyph, m_title, m_description}) {
        if (label && label->styleSheet() != css)
            label->setStyleSheet(css);
    }
    // The background is read from the tone in paintEvent(), so a repaint is enough to renew it.
    update();
}

DayBanners::DayBanners(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void DayBanners::setItems(const JsonValue &items)
{
    if (items == m_items)
        return;
    m_items = items;
    clearLayout(m_column);
    for (const JsonValue &item : items) {
        m_column->addWidget(new DayBanner(item, this));
        auto *gap = new QWidget(this);
        gap->setFixedHeight(10);
        gap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_column->addWidget(gap);
    }
    setVisible(!items.empty());
}

QList<QWidget *> DayBanners::banners() const
{
    QList<QWidget *> out;
    // The name set in DayBanner's constructor keeps the unnamed gap widgets out, and looking at
    // direct children stops the search at the banners themselves.
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("qv_day_banner"), Qt::FindDirectChildrenOnly))
        out.append(w);
    return out;
}
