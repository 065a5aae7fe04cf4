#pragma once
// A radio group: a framed box with a caption and one column of radio items,
// of which one (or none) is chosen. The items share the inside of the frame
// in rows of equal height; where the rows are lower than the style's
// indicator, the indicator shrinks to fit its row.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit RadioGroup(QWidget* parent = nullptr);
    ~RadioGroup() override;

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    // The chosen item, or -1.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const;

signals:
    // The chosen item changed, by the user or by the program.
    void itemChosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class ItemStyle;

    void arrangeItems();

    QStringList items_;
    QButtonGroup* group_;
    ItemStyle* itemStyle_;
    std::vector<QRadioButton*> buttons_;
    int pendingIndex_ = -1;
};
