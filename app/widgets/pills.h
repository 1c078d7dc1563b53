#pragma once
#include "widgets/icons.h"
#include "core/json_value.h"
#include "core/tone.h"
#include "widgets/theme.h"

#include <QString>
#include <QWidget>
#include <optional>

// Status, place and presence shown as pills: a short label with an icon on a capsule tinted
// by its tone.

struct ToneColors {
    QColor foreground;
    QColor background;
};
// The tone's pair in `colors` (the applied theme's by default).
ToneColors toneColors(Tone tone, const AppColors &colors = ThemeX::c());

// What a pill shows; pill builders return this so that callers can create a Pill or update
// one in place.
struct PillSpec {
    QString label;
    Tone tone = Tone::mute;
    char32_t icon = Icons::neutral; // an icon-font code point (core/icons.h)
    int maxWidth = 150;             // logical pixels
    bool operator==(const PillSpec &) const = default;
};

class Pill : public QWidget {
    Q_OBJECT
public:
    explicit Pill(const PillSpec &spec, QWidget *parent = nullptr);

    const PillSpec &spec() const { return m_spec; }
    void setSpec(const PillSpec &spec);
    // The label as drawn at the current width (cut with an ellipsis when it does not fit).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The pill for one of the web service's status keys (width limit 150). `label` replaces
    // the default text, also for a key the table does not know.
    static PillSpec status(const QString &key, const std::optional<QString> &label = std::nullopt);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    int labelRoom(int width) const;

    PillSpec m_spec;
};

// A distance in metres as shown beside a place: "1.3 km" from 1000 up (one decimal), else
// whole metres ("1000 m" for 999.6), halves away from zero.
QString distanceText(double metres);

// Where someone is, as text: nothing without `where`; "At the office" for "office"; otherwise
// "Away from the office · " with the distance from `place` (a place record or null; only its
// `distance` is read, and only when it is a JSON number).
std::optional<QString> placeText(const JsonValue &place, const std::optional<QString> &where);

// The pill for a day record's `work_location` ("office" or "home"); nothing for anything else.
std::optional<PillSpec> placePill(const JsonValue &day);

// The pill for a person's office presence record (`state`, `since`, `via`, `distance`,
// `reason`, `reason_label`); nothing when `presence` is null or not an object.
std::optional<PillSpec> presencePill(const JsonValue &presence);
