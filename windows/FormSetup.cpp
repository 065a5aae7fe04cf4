/*
 * Provides the form font and widens labels that are too narrow for their captions. The widening
 * runs either at once or on the form's first Polish event, through an event filter that holds a
 * snapshot of the labels and deletes itself afterwards.
 */
#include "windows/FormSetup.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <vector>

QFont FormFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

void GrowLabelsToFit(QWidget& form)
{
    platform::ConfirmFontSubstitutes(form);
    for (QLabel* label : form.findChildren<QLabel*>()) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (needed > label->width()) label->resize(needed, label->height());
    }
}

namespace {

class FitLabelsOnPolish : public QObject {
public:
    explicit FitLabelsOnPolish(QWidget& form) : QObject(&form)
    {
        for (QLabel* label : form.findChildren<QLabel*>())
            labels_.push_back({label, label->text(), label->size(), label->font()});
        form.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every new widget asks the event loop to polish it; for a hidden
        // window that would measure the captions before the first window is
        // painted. Showing or rendering the window polishes it anyway.
        if (event->type() == QEvent::PolishRequest) return true;
        if (event->type() == QEvent::Polish) {
            // Taken off before fitting, so that a further Polish event cannot start a second fit.
            watched->removeEventFilter(this);
            fit();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Designed {
        QPointer<QLabel> label;
        QString text;
        QSize size;
        QFont font;
    };

    void fit()
    {
        platform::ConfirmFontSubstitutes(*static_cast<QWidget*>(parent()));
        for (const Designed& d : labels_) {
            // A label deleted since the snapshot is a null pointer here, and one resized since no
            // longer has its recorded size; both are left alone.
            if (!d.label || d.label->size() != d.size) continue;
            QFont font = d.font;
            // Only the style strategy comes from the label's present font; the rest is as
            // recorded.
            font.setStyleStrategy(d.label->font().styleStrategy());
            const int needed = QFontMetrics(font).horizontalAdvance(d.text);
            if (needed > d.size.width()) d.label->resize(needed, d.size.height());
        }
        labels_.clear();
    }

    std::vector<Designed> labels_;
};

}  // namespace

void GrowLabelsToFitWhenPolished(QWidget& form)
{
    // The form owns the filter as its parent, so it is freed even if no Polish event arrives.
    new FitLabelsOnPolish(form);
}
