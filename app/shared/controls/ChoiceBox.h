#pragma once
#include <QComboBox>

// A drop-down whose items may be service or record text. An item shows capped
// (cappedServiceText) while its data keeps the whole value, so what a form sends is unchanged.
// The box grows with its items up to a bound and elides the chosen item beyond it, so a long
// item never pushes a form wider than its page. Items that are not the program's own fixed
// words go in through addChoice, insertChoice and setChoiceText.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize bounded(QSize size, int chars) const;
};
