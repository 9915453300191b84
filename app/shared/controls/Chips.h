#pragma once
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <QPair>
#include <QStringList>
#include <QWidget>

// A checkable button whose label the theme sets bold while it is checked (chips, segments).
// It grows with its label up to kMaxLabelWidth and beyond that shows the label cut with "…",
// the whole label in its tooltip; so a record's long name never widens the window. It is as wide
// as its whole bold label (up to the bound) with the padding and border the theme gives it, and
// the label is cut only to the room left inside those at its width, so checking it never cuts the
// text and a label that fits is never cut. The label is drawn as written ("&" is a character).
class ChipButton : public QPushButton {
    Q_OBJECT
public:
    // The widest a label is drawn, in pixels of its bold face.
    static constexpr int kMaxLabelWidth = 240;

    explicit ChipButton(const QString& label, QWidget* parent = nullptr);
    // A new label, drawn as written and cut as above.
    void setLabel(const QString& label);
    // The label as given (the tooltip holds it when it is cut).
    QString label() const { return m_label; }
    // The label as drawn: whole, or cut with "…".
    QString shownLabel() const { return m_shown; }
    bool isElided() const { return m_shown != m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    int iconRoom() const;
    QString m_label;
    QString m_shown;
    mutable int m_measuredWidth = -1;  // the whole label's width in m_measuredFont, up to the bound
    mutable QFont m_measuredFont;
};

namespace Chips {
// One chip as the group makes it: named "chip_<key>", checkable, Return presses it, its label
// drawn as written, and wide enough for its bold (selected) label up to the chip's bound.
ChipButton* make(const QString& key, const QString& label, QWidget* parent = nullptr);
}  // namespace Chips

// A wrapping row of chips. In filter mode each chip toggles on its own; in choice mode exactly
// one is selected, or at most one when "none" is allowed. Chips are checkable push buttons
// named "chip_<key>", reached with Tab and toggled with Space or Return.
class ChipGroup : public QWidget {
    Q_OBJECT
public:
    enum class Mode { filter, choice };
    explicit ChipGroup(Mode mode = Mode::filter, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Choice mode only: whether clicking the selected chip leaves nothing selected.
    void setNoneAllowed(bool allowed);
    bool noneAllowed() const { return m_noneAllowed; }

    // Replaces the chips (key, label); keys still present keep their selection. A choice group
    // without "none" selects its first chip when nothing else is.
    void setChips(const QList<QPair<QString, QString>>& chips);
    QStringList keys() const;
    // The selected keys in chip order.
    QStringList selectedKeys() const;
    // Selects (or, in filter mode or a choice group that allows none, deselects) one chip.
    void setSelected(const QString& key, bool selected = true);
    void clearSelection();
    ChipButton* chip(const QString& key) const;
    // A new label for one chip (a count in it changed); its selection stays.
    void setLabel(const QString& key, const QString& label);

signals:
    // The selection changed, by the user or by a call.
    void selectionChanged();

private:
    void onChipClicked(ChipButton* chip);
    void apply(const QStringList& selected);
    QStringList normalised(QStringList selected) const;

    Mode m_mode;
    bool m_noneAllowed = false;
    QList<QPair<QString, ChipButton*>> m_chips;
    // The group's own record: a chip has already toggled itself when its click arrives.
    QStringList m_selected;
};

// One line of chips that scrolls sideways and builds its chips as they come into view: a row of
// thousands (a vendor's groups and tags) builds and measures only the screenful shown and the
// next, and builds on as the row is scrolled or Tab reaches its last built chip, so every chip
// stays reachable by mouse and keyboard. Chips are Chips::make's, in the order given.
class ChipStrip : public QScrollArea {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        QString label;
    };
    // Called for each chip as it is built, with its entry's index (to connect it, check it).
    using Made = std::function<void(ChipButton* chip, int index)>;

    explicit ChipStrip(QWidget* parent = nullptr);
    // Replaces the chips; none is built until the strip has a width.
    void setEntries(QList<Entry> entries, Made made);
    int count() const { return int(_entries.size()); }
    // Chips built so far, in order.
    const QList<ChipButton*>& built() const { return _built; }
    // Builds the chips up to `index` (to show or focus that one).
    void buildUpTo(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds chips until those built reach a screenful past the part in view.
    void fill();

    QWidget* _inner;
    class QHBoxLayout* _row;
    QList<Entry> _entries;
    Made _made;
    QList<ChipButton*> _built;
    // How far the first _reachCounted built chips reach (-1: to be counted again).
    int _reach = -1;
    int _reachCounted = 0;
};
