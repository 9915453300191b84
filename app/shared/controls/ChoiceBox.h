#pragma once
#include <QComboBox>

// A drop-down whose items may be service or record text. An item shows capped
// (cappedServiceText) while its data keeps the whole value, so what a form sends is unchanged.
// The box grows with its items up to a bound and elides the chosen item beyond it, so a long
// item never pushes a form wider than its page. Items that are not the program's own fixed
// words go in through addChoice, insertChoice and setChoiceText. Its size comes from its first
// items' first characters, never from every item: thousands of long items open a form at once.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);

    // Adds `text`; its data is the whole text.
    void addChoice(const QString& text);
    // Adds `text` with `value` as its data.
    void addChoice(const QString& text, const QVariant& value);
    void addChoices(const QStringList& texts);
    void insertChoice(int index, const QString& text, const QVariant& value);
    // A new shown text for the item at `index`; its data stays.
    void setChoiceText(int index, const QString& text);

    // The widest the box asks to be, and the narrowest it lets a layout make it once an item is
    // wider than that, in average characters of its font.
    static constexpr int kWidestChars = 44;
    static constexpr int kNarrowestChars = 12;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Gives `box`'s open list the theme's rows and the mark on its chosen item (every ChoiceBox
    // has them).
    static void themeList(QComboBox* box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize bounded(QSize size, int chars) const;
    // What QComboBox asks for its items (`minimum`: for its minimum size), measured from a bounded
    // sample of them; kept until the items, the font, the style or the settings it reads change.
    QSize contentsHint(bool minimum) const;
    QSize measureContents(bool minimum) const;

    struct Hints {
        const QAbstractItemModel* model = nullptr;
        int count = -1;
        QFont font;
        const QStyle* style = nullptr;
        SizeAdjustPolicy policy = AdjustToContentsOnFirstShow;
        int minimumContentsLength = -1;
        QString placeholder;
        QSize iconSize;
        QSize size;
        QSize minimumSize;
    };
    mutable Hints _hints;
    mutable bool _hintsStale = true;
};
