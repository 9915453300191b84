#pragma once
#include <QColor>
#include <QWidget>

// A small rounded status label with its own text, fill and border colours.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    struct Colours {
        QColor text, fill, border;
    };
    explicit StatusBadge(QWidget* parent = nullptr);
    void setStatus(const QString& text, const Colours& colours);
    QString text() const { return _text; }
    Colours colours() const { return _colours; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    Colours _colours;
};

// The colours the integration pages give meaning to.
namespace IntegrationStyle {
inline const StatusBadge::Colours connected{{0x15, 0x80, 0x3D}, {0xDC, 0xFC, 0xE7}, {0x86, 0xEF, 0xAC}};
inline const StatusBadge::Colours ready{{0x03, 0x69, 0xA1}, {0xE0, 0xF2, 0xFE}, {0x7D, 0xD3, 0xFC}};
inline const StatusBadge::Colours neutral{{0x64, 0x74, 0x8B}, {0xF1, 0xF5, 0xF9}, {0xCB, 0xD5, 0xE1}};
inline const StatusBadge::Colours notConnected{{0x47, 0x55, 0x69}, {0xE2, 0xE8, 0xF0}, {0xE2, 0xE8, 0xF0}};
}  // namespace IntegrationStyle
