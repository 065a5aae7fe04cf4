#pragma once
// Where a radio group draws its items, worked out from the style as it paints
// them: the frame's line, each item's indicator and the ink of its caption.

#include "windows/RadioGroup.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <vector>

struct DrawnItem {
    QString caption;
    QRect indicator;  // in the group's coordinates
    QRect ink;        // of the caption, in the group's coordinates
};

// The rectangle inside the frame's lines, found in the pixels of a bare group
// box of the same size, caption, font and style: the first pixels that differ
// from the background, looking in from each side away from the caption.
inline QRect InsideFrame(const RadioGroup& group)
{
    QGroupBox bare;
    bare.setStyle(group.style());
    bare.setFont(group.font());
    bare.setTitle(group.title());
    bare.resize(group.size());
    QImage image(group.size(), QImage::Format_RGB32);
    const QRgb background = bare.palette().color(QPalette::Window).rgb();
    image.fill(background);
    bare.ensurePolished();
    bare.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int w = image.width(), h = image.height();
    auto line = [&](int x, int y, int dx, int dy) {
        for (; x >= 0 && y >= 0 && x < w && y < h; x += dx, y += dy)
            if (qGray(image.pixel(x, y)) < qGray(background) - 12) return dx ? x : y;
        return -1;
    };
    const int left = line(0, h * 3 / 4, 1, 0), right = line(w - 1, h * 3 / 4, -1, 0);
    const int top = line(w - 4, 0, 0, 1), bottom = line(w - 4, h - 1, 0, -1);
    return QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
}

inline std::vector<DrawnItem> DrawnItems(const RadioGroup& group)
{
    std::vector<DrawnItem> items;
    for (int i = 0; QRadioButton* button = group.item(i); ++i) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle* style = button->style();
        const QRect indicator = style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        const QRect contents = style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        // The caption is drawn left-aligned and centred vertically in its
        // contents rectangle; its ink lies about its baseline.
        const QFontMetrics metrics(button->font());
        const QRect line = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter,
                                               QSize(metrics.horizontalAdvance(option.text), metrics.height()), contents);
        const QRect ink = metrics.tightBoundingRect(option.text).translated(line.left(), line.top() + metrics.ascent());
        const QPoint origin = button->geometry().topLeft();
        items.push_back({option.text, indicator.translated(origin), ink.translated(origin)});
    }
    return items;
}

// What is wrong with the group's items: an indicator or caption outside the
// frame's inside, or two of them overlapping.
inline QStringList RadioLayoutFaults(const RadioGroup& group)
{
    QStringList faults;
    const QRect inside = InsideFrame(group);
    auto text = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const std::vector<DrawnItem> items = DrawnItems(group);
    std::vector<std::pair<QString, QRect>> drawn;
    for (const DrawnItem& item : items) {
        drawn.push_back({item.caption + QStringLiteral(" indicator"), item.indicator});
        drawn.push_back({item.caption + QStringLiteral(" caption"), item.ink});
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!inside.contains(drawn[i].second))
            faults.append(drawn[i].first + text(drawn[i].second) + QStringLiteral(" outside the frame ") + text(inside));
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            if (drawn[i].second.intersects(drawn[j].second))
                faults.append(drawn[i].first + text(drawn[i].second) + QStringLiteral(" overlaps ") + drawn[j].first +
                              text(drawn[j].second));
    }
    return faults;
}
