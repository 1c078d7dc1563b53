#pragma once
#include "core/json_value.h"
#include "widgets/pills.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One calendar item of the day: a rounded box in the tone of its kind (a holiday red, an
// event blue, a working day green, anything else grey) with the tone's icon, the title and
// the description when there is one.
class DayBanner : public QWidget {
    Q_OBJECT
public:
    explicit DayBanner(const JsonValue &item, QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    Tone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    Tone m_tone = Tone::mute;
    char32_t m_icon = 0;
    QLabel *m_glyph = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};

// The day's banners, each followed by a 10-pixel gap; hidden without any. The banners are
// made again only when the items change.
class DayBanners : public QWidget {
    Q_OBJECT
public:
    explicit DayBanners(QWidget *parent = nullptr);

    void setItems(const JsonValue &items);
    QList<QWidget *> banners() const;

private:
    QVBoxLayout *m_column;
    JsonValue m_items;
};
