#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QPushButton;

// One of N as a row of joined segments named "segment_<key>". Tab reaches the row; Left and
// Right move the selection to the neighbouring segment.
class SegmentedFilter : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedFilter(QWidget* parent = nullptr);

    // Replaces the segments (key, label); the current key stays when it is still there,
    // otherwise the first segment becomes current.
    void setSegments(const QList<QPair<QString, QString>>& segments);
    QString current() const;
    void setCurrent(const QString& key);
    QPushButton* segment(const QString& key) const;

signals:
    // The current segment changed, by the user or by a call.
    void currentChanged(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void select(int index, bool moveFocus);
    QList<QPair<QString, QPushButton*>> m_segments;
    int m_current = -1;
};
