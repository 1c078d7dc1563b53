#pragma once
#include "widgets/theme.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A capsule progress bar: the track in the theme's `border`, the fill (brand yellow unless
// given) from the left for `fraction` of the width, limited to 0 .. 1.
//   auto *bar = new CapsuleBar(progress / 100.0, 8);
class CapsuleBar : public QWidget {
    Q_OBJECT
public:
    explicit CapsuleBar(double fraction, int height = 8, QColor fill = Brand::yellow, QWidget *parent = nullptr);
    void setFraction(double fraction);
    // Theme colours, looked up when painting; a fixed colour (setTrackColor) wins over a role.
    void setTrackRole(QColor AppColors::*role);
    void setTrackColor(QColor color);
    void setFillRole(QColor AppColors::*role);
    // As drawn: already limited to 0 .. 1 (a value that is not a number draws empty).
    double fraction() const { return m_fraction; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    int m_height;
    QColor m_fill;
    QColor m_track;
    QColor AppColors::*m_trackRole = &AppColors::border;
    QColor AppColors::*m_fillRole = nullptr;
};
