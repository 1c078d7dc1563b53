#pragma once
#include <QWidget>

class AppContext;
class BrandMark;

// What shows while the session decides where to start: the brand mark in the middle of a
// plain page, nothing else.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMarkSize = 220;

    explicit SplashScreen(AppContext &ctx, QWidget *parent = nullptr);

    BrandMark *brandMark() const { return m_mark; }

private:
    BrandMark *m_mark;
};
