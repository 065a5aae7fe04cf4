#include "windows/RadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOptionGroupBox>

#include <algorithm>

// The application's style with the radio indicator no larger than `limit`.
class RadioGroup::ItemStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override
    {
        const int natural = QProxyStyle::pixelMetric(metric, option, widget);
        if (limit > 0 && (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight))
            return std::min(natural, limit);
        return natural;
    }

    int limit = 0;  // none
};

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), itemStyle_(new ItemStyle)
{
    itemStyle_->setParent(this);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) emit itemChosen(id);
    });
}

// The items go before their style, which they use to the end.
RadioGroup::~RadioGroup()
{
    for (QRadioButton* button : buttons_) delete button;
}

void RadioGroup::setItems(const QStringList& items)
{
    // New captions (a form sets them after the chosen index, and again when
    // the language changes) keep the choice.
    const int chosen = itemIndex() >= 0 ? itemIndex() : pendingIndex_;
    for (QRadioButton* button : buttons_) delete button;
    buttons_.clear();
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setStyle(itemStyle_);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    arrangeItems();
    setItemIndex(chosen);
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    pendingIndex_ = index;
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

QRadioButton* RadioGroup::item(int index) const
{
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrangeItems();
}

// The frame moves with the caption and its font, which a form may set after
// the items; showing the group places them for what it shows.
void RadioGroup::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) arrangeItems();
}

void RadioGroup::showEvent(QShowEvent* event)
{
    arrangeItems();
    QGroupBox::showEvent(event);
}

void RadioGroup::arrangeItems()
{
    if (buttons_.empty()) return;
    // The rows share the inside of the frame as the style draws it, below the
    // caption and clear of the frame's line; what is left over is split above
    // and below the column.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int count = static_cast<int>(buttons_.size());
    const int rowHeight = std::max(1, inside.height() / count);
    const int top = inside.top() + (inside.height() % count) / 2;
    // An indicator keeps a pixel clear of the next row's.
    itemStyle_->limit = std::max(4, rowHeight - 1);
    for (int i = 0; i < count; ++i) {
        QRadioButton* button = buttons_[static_cast<std::size_t>(i)];
        button->setGeometry(inside.left(), top + i * rowHeight, inside.width(), rowHeight);
        button->update();
    }
}
