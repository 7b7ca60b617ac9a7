// The video player's seek bar: a 4-pixel track with the played part and a round handle. A tap or
// a sideways drag moves the handle at once and reports the new position, a fraction of the bar's
// width from 0 to 1.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/canvas.h"
#include "platform/ui/custom_paint.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget.h"

namespace pelmora::widgets {

using ChangeCallback = std::function<void(double relative)>;

struct ProgressColors {
    ui::Paint playedPaint;
    ui::Paint bufferedPaint; // never drawn
    ui::Paint handlePaint;
    ui::Paint backgroundPaint;

    ProgressColors();
};

class ProgressBarPainter : public ui::CustomPainter {
public:
    ProgressBarPainter(double value, ProgressColors colors) : value_(value), colors_(std::move(colors)) {}
    void paint(ui::Canvas& canvas, ui::Size size) override;
    bool shouldRepaint(const ui::CustomPainter&) const override { return true; }

private:
    double value_;
    ProgressColors colors_;
};

struct ProgressBar {
    double relative = 0;
    ui::Callback onDragStart;
    ChangeCallback changeCallback;
    ProgressColors colors;
    ui::Key key;

    class State : public ui::State<ProgressBar> {
    public:
        void initState() override { relative_ = widget().relative; }
        void didUpdateWidget(const ProgressBar&) override { relative_ = widget().relative; }
        ui::Widget build(ui::BuildContext& context) override;
        double relative() const { return relative_; }

    private:
        void moveTo(ui::Offset localPosition);
        double relative_ = 0; // the widget's, or where the pointer put the handle since
    };
};

} // namespace pelmora::widgets
