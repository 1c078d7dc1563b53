#pragma once
#include "widgets/selectable_button.h"

// An on/off switch whose position only its owner sets: a click (or Space) reports the
// position asked for and moves nothing, so a setting can follow the service's reply, or the
// owner can move it at once and put it back on a failure.
//   auto *sw = new ToggleSwitch(row);
//   connect(sw, &ToggleSwitch::requested, row, [sw](bool on) { sw->setOn(on); save(on); });
class ToggleSwitch : public SelectableButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Slides to the position when shown, else jumps.
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void requested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
};
