#pragma once
#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

// A button whose checked state only its owner sets: a click reports, it never toggles
// (segments, the shell's entries). Its selection level runs from 0 to 1 over `fadeMs` as it
// becomes selected, and back, for painting the change of background.
class SelectableButton : public QAbstractButton {
    Q_OBJECT
public:
    SelectableButton(const QString &label, int fadeMs, QWidget *parent = nullptr);

    qreal level() const { return m_level; }

protected:
    void nextCheckState() override {}
    // Checks or unchecks; the level fades to the new state when `animate`, else jumps to it.
    void moveSelection(bool selected, bool animate);
    bool isFading() const;

private:
    QVariantAnimation *m_fade;
    qreal m_level = 0;
};

// `a` moved towards `b` by `t`, alpha included.
QColor mixColors(const QColor &a, const QColor &b, qreal t);
